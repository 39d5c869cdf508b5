#pragma once

#include <QString>

#include <stdexcept>

// A preferences or credential store that could not be read or written.
class StoreFailure : public std::runtime_error
{
public:
    explicit StoreFailure(const QString &what) : std::runtime_error(what.toStdString()) {}
};
