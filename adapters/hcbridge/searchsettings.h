#pragma once
// Settings of the LAN device search, read from "Hcbridge.ini" beside the
// adapter library.
#include <string>

namespace hcbridge {

// The password entered for every searched device ([Search] DefaultPassword,
// "80864" when not set).
std::string SearchDefaultPassword();
// The settings file of the library that holds this code.
std::string SettingsPath();

}  // namespace hcbridge
