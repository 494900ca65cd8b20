/*
 * Wraps the adapter's initialise, login and logout calls, printing one line for each outcome. A
 * command calls ProbeInit first, then ProbeLogin, and hands the nonzero handle to ProbeLogout when
 * done. Output is flushed at once, so a reader on a pipe sees each step as it happens.
 */
#include "probesession.h"

#include <cstdio>
#include <cstring>

void ProbeInit(AdapterLib &lib, const ProbeOptions &o) {
  // A failure is only printed; the command carries on.
  const bool initialised = KVAR_CALL(lib, Kvar_InitSDK, int32_t(o.sdkId));
  printf("init sdk-id=%d %s\n", o.sdkId, initialised ? "ok" : "failed");
  fflush(stdout);
}

int32_t ProbeLogin(AdapterLib &lib, const ProbeOptions &o, LoginDeviceInfo *info) {
  // Counts the adapter doesn't fill in read as 0.
  memset(info, 0, sizeof *info);
  int32_t error = 0;
  // Named variables keep the bytes alive while the adapter uses the raw pointers.
  const QByteArray address = o.address.toUtf8();
  const QByteArray user = o.user.toUtf8();
  const QByteArray password = o.password.toUtf8();
  const int32_t login =
      KVAR_CALL(lib, Kvar_LoginDevice, address.constData(), int32_t(o.port), user.constData(),
                password.constData(), info, &error, int32_t(LOGIN_KIND_DIRECT));
  if (login == 0) {
    fprintf(stderr, "adapter-probe: login to %s:%d as %s refused (device error %d)\n",
            address.constData(), o.port, user.constData(), error);
    return 0;
  }
  printf("login handle=%d channels=%d ip-channels=%d alarm-in=%d alarm-out=%d kind=%d\n", login,
         info->channelCount, info->ipChannelCount, info->alarmInCount, info->alarmOutCount,
         info->deviceKind);
  fflush(stdout);
  return login;
}

void ProbeLogout(AdapterLib &lib, int32_t login) {
  KVAR_CALL(lib, Kvar_Logout, login);
  printf("logout handle=%d\n", login);
  fflush(stdout);
}
