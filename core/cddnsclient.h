#pragma once
// DDNS client: resolves device serial numbers to addresses through the
// outside Dynlook library. Only the start-up interface exists so far; the
// look-up itself comes with the Dynlook link.
#include <QString>

class CDdnsClient {
 public:
  static CDdnsClient *GetInstance();

  // Reads the DDNS server settings of the global Config.ini.
  void LoadSettings();

 private:
  CDdnsClient() = default;
};
