#pragma once

#include <QString>

// What the learning road, the learning-file tile and messaging share: the base address for
// their absolute "/api/..." paths.

// Addresses::BaseUrl without its trailing slashes.
QString chatBaseUrl();
