#pragma once
// What the fixture plug-ins remember of the calls they received; a test
// reads it through the plug-in's own "fixture_state" export.
#include <cstdint>

struct FixtureState {
  int calls;      // every export call, in order numbers below
  int initSdkId;  // Kvar_InitSDK argument
  int initOrder;  // call number of Kvar_InitSDK
  int p2pOrder;   // call number of KVAR_InitP2PServerAddress
  char p2pAddress[64];
  int p2pPort;
  char p2pLogin[64];
  char p2pPassword[64];
  int p2pKind;
  int lastLoginKind;
  int inputBytes;  // PlayApi_InputData
};

typedef FixtureState *(*FixtureStateFn)();
