#include "cddnsclient.h"

CDdnsClient *CDdnsClient::GetInstance() {
  static CDdnsClient client;
  return &client;
}

void CDdnsClient::LoadSettings() {
  // The settings are read together with the Dynlook look-up they serve.
}
