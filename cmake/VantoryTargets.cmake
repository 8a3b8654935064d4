# Small helpers so each library and test suite picks up its own files: a new type is a new
# header/source pair in its folder, nothing else to edit.

# vantory_glob_sources(<out-var> <dir> [EXCLUDE <subdir>...]): every .cpp/.h below <dir>, less
# the files below the given subfolders of <dir> (another target's).
function(vantory_glob_sources out dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
  foreach(subdir ${ARG_EXCLUDE})
    list(FILTER found EXCLUDE REGEX "^${dir}/${subdir}/")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# vantory_test_suite(<name> DIR <dir> LIBS <libs...> [EXCLUDE <subdir>...] [ENV <k=v>...]
#                    [SESSION_BUS <bus config>] [X11_SESSION <run-in-x11-session options...>])
# One GoogleTest executable per folder (less the EXCLUDEd subfolders, other suites'), discovered
# into CTest. Every test runs with a
# throw-away HOME and XDG folders inside the build tree so nothing touches the real home.
# With SESSION_BUS the suite runs as one CTest test inside a private session bus started by
# dbus-run-session with that configuration file, and VANTORY_PRIVATE_SESSION_BUS=1 tells its tests so
# (they skip without it rather than touch the desktop's own bus).
# With X11_SESSION the suite runs as one CTest test inside Tests/TestSupport/run-in-x11-session
# with those options (none, or e.g. --wm=openbox): its own Xvfb, bus and folders. More runs of the
# same executable (another window manager, a test filter) are registered with vantory_x11_test.
function(vantory_test_suite name)
  cmake_parse_arguments(ARG "" "DIR;SESSION_BUS" "LIBS;ENV;EXCLUDE;X11_SESSION" ${ARGN})
  vantory_glob_sources(sources "${ARG_DIR}" EXCLUDE ${ARG_EXCLUDE})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE TestSupport ${ARG_LIBS} GTest::gtest GTest::gmock)
  vantory_track_moc_headers(${name})
  vantory_precompile(${name} TEST)
  set(home "${CMAKE_BINARY_DIR}/test-home/${name}")
  file(MAKE_DIRECTORY "${home}")
  set(env
    "HOME=${home}"
    "XDG_CONFIG_HOME=${home}/config"
    "XDG_DATA_HOME=${home}/data"
    "XDG_CACHE_HOME=${home}/cache"
    "XDG_STATE_HOME=${home}/state"
    "XDG_RUNTIME_DIR=${home}/runtime"
    "QT_QPA_PLATFORM=offscreen"
    ${ARG_ENV})
  if("X11_SESSION" IN_LIST ARGN)
    vantory_x11_test(${name} ${ARG_X11_SESSION} -- $<TARGET_FILE:${name}> ENV ${env})
  elseif(ARG_SESSION_BUS)
    find_program(DBUS_RUN_SESSION dbus-run-session REQUIRED)
    list(APPEND env "VANTORY_PRIVATE_SESSION_BUS=1")
    add_test(NAME ${name}
      COMMAND "${DBUS_RUN_SESSION}" "--config-file=${ARG_SESSION_BUS}" -- $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
  else()
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
  endif()
endfunction()

# vantory_x11_test(<test name> [<run-in-x11-session options...>] -- <command...> [ENV <k=v>...])
# One CTest test that runs the command in a private X11 session. The session's script sets HOME,
# XDG_*, DISPLAY and the bus itself; ENV adds to them (QT_QPA_PLATFORM=xcb for windows on Xvfb).
function(vantory_x11_test name)
  cmake_parse_arguments(ARG "" "" "ENV" ${ARGN})
  add_test(NAME ${name} COMMAND "${CMAKE_SOURCE_DIR}/Tests/TestSupport/run-in-x11-session" ${ARG_UNPARSED_ARGUMENTS})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENV}" TIMEOUT 300)
endfunction()

# AUTOMOC's timestamp only depends on the headers it has already scanned, so a header that is new
# to an existing build tree (added, or brought in by a merge) would never be moc'ed. When the list
# of headers changes, drop the timestamp so the next build scans again.
function(vantory_track_moc_headers target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.h$")
  string(SHA256 digest "${sources}")
  set(record "${CMAKE_CURRENT_BINARY_DIR}/${target}_headers.sha256")
  set(previous "")
  if(EXISTS "${record}")
    file(READ "${record}" previous)
  endif()
  if(NOT previous STREQUAL digest)
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    file(WRITE "${record}" "${digest}")
  endif()
endfunction()

# The Qt and test-framework headers nearly every file includes, compiled once per target: most of
# a clean build's time went to parsing them again for each file.
function(vantory_precompile target)
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  # Readable QString output in every failed expectation, whichever headers a test includes.
  set(printers "${CMAKE_SOURCE_DIR}/Tests/TestSupport/QtPrinters.h")
  if(VANTORY_BUILD_FUZZERS OR CMAKE_DISABLE_PRECOMPILE_HEADERS)
    if(ARG_TEST)
      target_compile_options(${target} PRIVATE -include "${printers}")
    endif()
    return()
  endif()
  set(headers <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QSet>
      <QtCore/QObject> <QtCore/QDateTime> <QtCore/QTimeZone> <QtCore/QJsonObject> <QtCore/QJsonArray>
      <QtCore/QJsonDocument> <optional> <functional> <memory> <vector> <algorithm>)
  if(ARG_TEST)
    # The printers go inside the precompiled header: GCC ignores one that comes after another
    # -include, and the suite would parse every header again in each file.
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h> "${printers}")
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
