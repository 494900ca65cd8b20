// The exported operations of the libquarn stand-in; each forwards to the
// process-wide client.
#include <cstring>

#include "quarn.h"
#include "quarn_client.h"
#include "simrequests.h"

using quarn::Client;

namespace {
// Turns the exported C calls into calls on one shared client object, so every login, stream and
// search handle lives in that client rather than here. Wrappers check the pointers they read
// themselves, translate codes and times, and leave the other checks to the client. Anything that
// streams (live, talk, playback, download) is described in a want structure and opened through the
// same client call, which needs a login made earlier. Failures come back as 0 in most calls, with
// the reason kept as the last error.
Client &C() { return Client::instance(); }

// Records the argument error and yields 0, so a wrapper can reject bad input in a single return
// statement.
int32_t invalid() {
  quarn::setLastError(QUARN_ERR_ARGUMENT);
  return 0;
}

// Stream codes 2 main, 3 to 5 sub streams.
int streamOfCode(int32_t code) { return code >= 3 && code <= 5 ? 1 : 0; }

// The device names recordings; the file record carries the name.
simwire::Fields fileFields(const QuarnFileRecord *record) {
  simwire::Fields f;
  // The name field need not hold a terminator when all 128 bytes are used, so its length is
  // bounded by the field size rather than by strlen.
  f.set("file", std::string(record->fileName, strnlen(record->fileName, sizeof record->fileName)));
  return f;
}
}  // namespace

extern "C" {

int32_t Quarn_Cleanup(void) {
  C().cleanup();
  return 1;
}

// There is one state callback for the whole process, not one per login; a second call replaces the
// first, and null turns the reports off.
int32_t Quarn_SetStateCallback(QuarnStateCallback callback, void *user) {
  C().setStateCallback(callback, user);
  return 1;
}

int32_t Quarn_SetMessageCallback(QuarnMessageCallback callback, void *user) {
  C().setMessageCallback(callback, user);
  return 1;
}

// The client keeps a copy, and its login reads the connect wait from it, so settings must be made
// before the login they are meant for.
int32_t Quarn_SetSettings(const QuarnSettings *settings) {
  if (!settings) return invalid();
  C().setSettings(*settings);
  return 1;
}

int32_t Quarn_Login(const char *address, uint16_t port, const char *user, const char *password,
                    QuarnDeviceInfo *info, int32_t *error, int32_t, int32_t) {
  const int32_t login = C().login(address, port, user, password, info);
  // The last error is kept per thread, so it is read here on the same thread straight after the
  // failed login. On success the caller gets QUARN_ERR_NONE even if an older error is still
  // recorded.
  if (error) *error = login ? QUARN_ERR_NONE : quarn::lastError();
  return login;
}

int32_t Quarn_GetLastError(void) { return quarn::lastError(); }

// Sends nothing to the device; it only confirms that the login handle is still registered.
int32_t Quarn_SetupLogin(int32_t login) { return C().known(login) ? 1 : invalid(); }

// Leaves the session open; Quarn_Logout is what removes and closes it.
int32_t Quarn_TeardownLogin(int32_t login) { return C().known(login) ? 1 : invalid(); }

int32_t Quarn_Logout(int32_t login) { return C().logout(login); }

int32_t Quarn_GetConfigNoChannel(int32_t login, int32_t command, void *buffer, int32_t size,
                                 int32_t *returned, int32_t waitMs) {
  // Channel -1 stands for a read that belongs to no channel.
  return C().readConfig(login, command, -1, buffer, size, returned, waitMs, nullptr, 0);
}

int32_t Quarn_GetConfig(int32_t login, int32_t command, int32_t channel, void *buffer, int32_t size,
                        int32_t *returned, int32_t waitMs, const void *condition,
                        int32_t conditionSize) {
  return C().readConfig(login, command, channel, buffer, size, returned, waitMs, condition,
                        conditionSize);
}

int32_t Quarn_GetConfig9(int32_t login, int32_t command, void *buffer, int32_t size,
                         int32_t *returned, int32_t waitMs) {
  return C().readConfig(login, command, -1, buffer, size, returned, waitMs, nullptr, 0);
}

int32_t Quarn_SetConfig(int32_t login, int32_t command, int32_t channel, const void *buffer,
                        int32_t size, int32_t waitMs) {
  return C().writeConfig(login, command, channel, buffer, size, waitMs);
}

// No data callback is part of the request; the caller attaches one to the returned handle with
// Quarn_SetDataCallback.
int32_t Quarn_StartLive(int32_t login, int32_t channel, int32_t, int32_t streamCode, int32_t) {
  Client::MediaWant want;
  want.kind = Client::Live;
  want.type = simwire::MsgStreamOpen;
  want.fields.set("channel", channel);
  // Codes 3, 4 and 5 all select stream 1; code 2 and any unlisted code select stream 0.
  want.fields.set("stream", streamOfCode(streamCode));
  want.fields.set("audio", 1);
  return C().openMedia(login, want);
}

int32_t Quarn_SetDataCallback(int32_t handle, QuarnDataCallback callback, void *user) {
  return C().setDataCallback(handle, callback, user);
}

int32_t Quarn_StopLive(int32_t handle) { return C().stopMedia(handle, Client::Live); }

int32_t Quarn_MakeKeyFrame(int32_t login, int32_t channel, int32_t stream) {
  simwire::Fields f;
  f.set("channel", channel);
  f.set("stream", stream ? 1 : 0);
  simwire::Message reply;
  // A wait of 0 makes the client use its default wait. The reply object is required because the
  // client reads the status from it, though nothing else in it is used here.
  return C().call(login, simwire::MsgKeyFrame, f, 0, &reply) ? 1 : 0;
}

int32_t Quarn_PtzControl(int32_t login, int32_t channel, int32_t command, uint8_t v1, uint8_t v2,
                         uint8_t v3, uint8_t v4) {
  quarn::PtzRequest p;
  // The command code is translated before anything is sent, so an unknown one fails as an argument
  // error without a request to the device.
  if (!quarn::ptzOfCode(command, v1, v2, v3, v4, &p)) return invalid();
  simwire::Message reply;
  return C().call(login, simwire::MsgPtz,
                  simclient::ptzFields(channel, p.command, p.value1, p.value2, p.value3, p.stop), 0,
                  &reply)
             ? 1
             : 0;
}

// Checks the login and the pointer only; the format values are not passed on.
int32_t Quarn_SetTalkParam(int32_t login, int32_t, const QuarnTalkParam *param) {
  return C().known(login) && param ? 1 : invalid();
}

// The callback travels in the want, so it is in place before the stream opens.
int32_t Quarn_StartTalk(int32_t login, QuarnTalkCallback callback, void *user) {
  Client::MediaWant want;
  want.kind = Client::Talk;
  want.type = simwire::MsgTalkOpen;
  want.talk = callback;
  want.talkUser = user;
  return C().openMedia(login, want);
}

int32_t Quarn_StopTalk(int32_t handle) { return C().stopMedia(handle, Client::Talk); }

int32_t Quarn_SendTalk(int32_t handle, const char *buffer, int32_t size) {
  return C().sendTalk(handle, buffer, size);
}

int32_t Quarn_FindFile(int32_t login, int32_t channel, int32_t fileType, int32_t,
                       const QuarnTime *start, const QuarnTime *end, int32_t, int32_t waitMs) {
  // Both times are dereferenced for the conversion to seconds below, so null has to be turned away
  // first.
  if (!start || !end) return invalid();
  return C().findFiles(login, channel, fileType, quarn::fromQuarnTime(*start),
                       quarn::fromQuarnTime(*end), waitMs);
}

// Unlike most calls, this one has three results: 1 with a record filled in, 0 when the list is
// used up, and -1 for an unknown handle or a null record.
int32_t Quarn_FindNextFile(int32_t find, QuarnFileRecord *record) {
  return C().nextFile(find, record);
}

int32_t Quarn_FindClose(int32_t find) { return C().closeFind(find); }

int32_t Quarn_PlayByFile(int32_t login, const QuarnFileRecord *record, int32_t,
                         QuarnEndCallback end, void *endUser, QuarnDataCallback data,
                         void *dataUser) {
  if (!record) return invalid();
  Client::MediaWant want;
  want.kind = Client::Playback;
  want.type = simwire::MsgPlaybackOpen;
  want.fields = fileFields(record);
  // A negative size in the caller's record is treated as 0.
  want.fileKb = record->sizeKb > 0 ? record->sizeKb : 0;
  want.end = end;
  want.endUser = endUser;
  want.data = data;
  want.dataUser = dataUser;
  return C().openMedia(login, want);
}

// Selects by channel and time range instead of by file name; the message type and the media kind
// are the same as for playback by file.
int32_t Quarn_PlayByTime(int32_t login, int32_t channel, const QuarnTime *start,
                         const QuarnTime *end, int32_t, QuarnEndCallback end_, void *endUser,
                         QuarnDataCallback data, void *dataUser, int32_t) {
  if (!start || !end) return invalid();
  Client::MediaWant want;
  want.kind = Client::Playback;
  want.type = simwire::MsgPlaybackOpen;
  want.fields.set("channel", channel);
  want.fields.set("start", quarn::fromQuarnTime(*start));
  want.fields.set("end", quarn::fromQuarnTime(*end));
  want.end = end_;
  want.endUser = endUser;
  want.data = data;
  want.dataUser = dataUser;
  return C().openMedia(login, want);
}

int32_t Quarn_DownloadByFile(int32_t login, const QuarnFileRecord *record, const char *targetPath,
                             QuarnPosCallback pos, void *user) {
  if (!record || !targetPath || !*targetPath) return invalid();
  // Picture entries name no file, so a playback request built from the record could not identify
  // them; they take a separate path in the client.
  if (record->recordType == QUARN_FILE_PICTURE)
    return C().downloadPicture(login, *record, targetPath, pos, user);
  Client::MediaWant want;
  want.kind = Client::Download;
  want.type = simwire::MsgPlaybackOpen;
  want.fields = fileFields(record);
  // A recording download is a playback opened with the fast flag, under its own media kind and
  // with a target path.
  want.fields.set("fast", 1);
  want.pos = pos;
  want.posUser = user;
  want.targetPath = targetPath;
  return C().openMedia(login, want);
}

int32_t Quarn_PlayFast(int32_t handle) { return C().changeSpeed(handle, +1); }

int32_t Quarn_PlaySlow(int32_t handle) { return C().changeSpeed(handle, -1); }

int32_t Quarn_PlayPause(int32_t handle, uint8_t pause) {
  // Any non-zero pause value passes 0 to the client, and zero passes 1 to resume.
  return C().playControl(handle, pause ? 0 : 1, 0);
}

int32_t Quarn_PlaySeek(int32_t handle, int32_t timePosition, int32_t filePosition) {
  return C().seek(handle, timePosition, filePosition);
}

int32_t Quarn_StopPlayback(int32_t handle) { return C().stopMedia(handle, Client::Playback); }

// A recording fetched through a playback is stopped here as well.
int32_t Quarn_StopDownload(int32_t handle) {
  // The handle may belong to a picture download, a recording download or a playback, so each is
  // tried in turn and the first success ends the chain. The result is 1 if one of them accepted
  // the handle, otherwise 0.
  return C().stopPicture(handle) || C().stopMedia(handle, Client::Download) ||
         C().stopMedia(handle, Client::Playback);
}

// Takes no login, because the search does not go through a session.
int32_t _SDK_SearchDevices(void *buffer, int32_t size, int32_t *returned, int32_t waitMs) {
  return C().searchDevices(buffer, size, returned, waitMs);
}

}  // extern "C"
