#pragma once

#include <QString>

namespace vantory::test {

// One object of an application's accessible tree: the application's name on the accessibility bus
// and the object's path there.
struct AccessibleObject {
    QString service;
    QString path;

    friend bool operator==(const AccessibleObject&, const AccessibleObject&) = default;
};

} // namespace vantory::test
