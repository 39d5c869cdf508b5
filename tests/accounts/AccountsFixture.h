#pragma once

#include <QPushButton>
#include <QtTest>

#include "Component/InputStyles.h"
#include "FakeServer.h"
#include "Server/Addresses.h"
#include "TestApp.h"
#include "UiHelpers.h"
