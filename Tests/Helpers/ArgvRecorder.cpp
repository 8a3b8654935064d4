// A stand-in application for the launch tests: "ArgvRecorder <record file> <arguments…>" writes
// each argument after the first, followed by a NUL byte, to the record file. It writes a
// neighbour first and renames it, so a reader never sees half a record. When the record file is a
// folder, each start writes a record of its own in it, named by its process id, so that repeated
// launches can be counted.
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::string target = argv[1];
    struct stat info { };
    if (::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        target += "/launch-" + std::to_string(::getpid());
    const std::string partial = target + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return 1;
    for (int i = 2; i < argc; ++i)
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file);
    if (std::fclose(file) != 0)
        return 1;
    return std::rename(partial.c_str(), target.c_str()) == 0 ? 0 : 1;
}
