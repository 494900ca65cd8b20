/*
 * Declares the player library's exports once and derives from them the types that binding by name
 * needs. The prototypes have C linkage, which keeps each symbol equal to its plain name but leaves
 * the argument types out of it, so a signature that differs from the library's still binds and
 * goes wrong only in the call. The export list names the same functions again, and its expansion
 * at the end makes one function-pointer type for each. A new export therefore needs both a
 * prototype and a list entry.
 */
#pragma once
// The player SDK's exports as the engine calls them: decoding ports fed with
// stream bytes, display callbacks with YUV 4:2:0 pictures, local file play,
// sound, snapshots, data recording and talk audio. The engine binds each one
// by its plain name at the moment of the call, so the names and argument
// lists here are a binary contract with the player library.
#include <cstdint>

#if defined(__GNUC__)
// Default visibility keeps the symbols in the library's dynamic table even when it is built with
// hidden visibility; without that a lookup by name would not find them.
#define PLAYAPI_API __attribute__((visibility("default")))
#else
#define PLAYAPI_API
#endif

extern "C" {

// A decoded picture: Y (width x height), then U and V (width/2 x height/2).
typedef void (*PlayDisplayCallback)(int32_t port, const char *data, int32_t size, int32_t width,
                                    int32_t height, int32_t stamp, int32_t type, void *user);
// A plain function pointer cannot carry an object, so the receiver comes back through user and the
// callback casts it to its own type.
typedef void (*PlayFileRefCallback)(int32_t port, void *user);
typedef void (*PlayFileEndCallback)(int32_t port, void *user);
typedef void (*PlayDecodePasswordCallback)(int32_t port, int32_t errorCode, void *user);
// One captured microphone frame.
typedef void (*PlayAudioCaptureCallback)(const char *buffer, int32_t size, void *user);

// Stream port.
PLAYAPI_API bool PlayApi_OpenStreamEx(int32_t port, int32_t bufferSize, int32_t mode,
                                      PlayDisplayCallback display, int32_t flag, void *user);
// The size travels apart from the buffer because stream bytes may hold zeros: this is not a C
// string.
PLAYAPI_API bool PlayApi_InputData(int32_t port, const char *buffer, int32_t size,
                                   int32_t dataType);
// The window handle travels as an integer of pointer width; int32_t would cut it short on a 64-bit
// build.
PLAYAPI_API bool PlayApi_StartPlay(int32_t port, uintptr_t window);
PLAYAPI_API bool PlayApi_StopPlay(int32_t port);
PLAYAPI_API bool PlayApi_CloseStream(int32_t port);
PLAYAPI_API bool PlayApi_ResetSourceBuffer(int32_t port);
PLAYAPI_API bool PlayApi_ResetBuffer(int32_t port, int32_t kind);
PLAYAPI_API bool PlayApi_RefreshPlay(int32_t port);
// The value is the return itself, with no separate success flag as in PlayApi_QueryInfo.
PLAYAPI_API int32_t PlayApi_GetBufferValue(int32_t port, int32_t kind);
PLAYAPI_API int32_t PlayApi_GetSourceBufferRemain(int32_t port);
PLAYAPI_API bool PlayApi_QueryInfo(int32_t port, int32_t kind, char *buffer, int32_t size,
                                   int32_t *outSize);
// The block behind value comes without a length or a type, so the compiler cannot check it: its
// layout must be the one the key calls for.
PLAYAPI_API bool PlayApi_SetParam(int32_t port, int32_t key, void *value);
PLAYAPI_API bool PlayApi_SetNeedDecodePasswordCallbackFun(int32_t port,
                                                          PlayDecodePasswordCallback callback,
                                                          void *user);

// Local file.
PLAYAPI_API bool PlayApi_OpenFileEx(int32_t port, const char *path, PlayFileRefCallback fileRef,
                                    PlayDisplayCallback display, void *user);
PLAYAPI_API bool PlayApi_CloseFile(int32_t port);
PLAYAPI_API bool PlayApi_SetFileEndCallBack(int32_t port, PlayFileEndCallback callback, void *user);
PLAYAPI_API bool PlayApi_PlayFast(int32_t port);
PLAYAPI_API bool PlayApi_PlaySlow(int32_t port);
PLAYAPI_API bool PlayApi_PlayPause(int32_t port, int32_t pause);
PLAYAPI_API bool PlayApi_PlayOneByOneForhead(int32_t port);
PLAYAPI_API bool PlayApi_PlayOneByOneBack(int32_t port);
PLAYAPI_API float PlayApi_GetPlayPos(int32_t port);
PLAYAPI_API bool PlayApi_SetPlayPos(int32_t port, float position);

// Sound.
PLAYAPI_API bool PlayApi_PlaySound(int32_t port);
PLAYAPI_API bool PlayApi_StopSoundShare(int32_t port);
// Takes no port, so unlike PlayApi_StopSoundShare it cannot be aimed at one.
PLAYAPI_API bool PlayApi_StopSound();
// Keep the 32-bit type: the top value, 65535, does not fit a signed 16-bit integer.
PLAYAPI_API bool PlayApi_SetVolume(int32_t port, int32_t volume);  // 0-65535
PLAYAPI_API int32_t PlayApi_GetVolume(int32_t port);               // 0-65535

// Pictures and recording.
PLAYAPI_API bool PlayApi_CatchPic(int32_t port, const char *path, int32_t pictureType);
// The four colour values share one type, so swapped arguments still compile; PlayApi_GetColor
// returns them through pointers in this same order.
PLAYAPI_API bool PlayApi_SetColor(int32_t port, int32_t region, int32_t brightness,
                                  int32_t contrast, int32_t saturation, int32_t hue);
PLAYAPI_API bool PlayApi_GetColor(int32_t port, int32_t region, int32_t *brightness,
                                  int32_t *contrast, int32_t *saturation, int32_t *hue);
PLAYAPI_API bool PlayApi_StartDataRecord(int32_t port, const char *path, int32_t fileType);
PLAYAPI_API bool PlayApi_StopDataRecord(int32_t port);

// Talk.
PLAYAPI_API bool PlayApi_OpenStream(int32_t port, const char *header, int32_t headerSize,
                                    int32_t bufferSize);
PLAYAPI_API bool PlayApi_SetStreamOpenMode(int32_t port, int32_t mode);
PLAYAPI_API bool PlayApi_SetDisplayBuf(int32_t port, int32_t frames);
// Neither this call nor its callback has a port, so user is the one way for the callback to find
// its owner.
PLAYAPI_API bool PlayApi_OpenAudioRecord(PlayAudioCaptureCallback callback, int32_t format1,
                                         int32_t format2, int32_t frameBytes, int32_t reserved,
                                         void *user);
PLAYAPI_API bool PlayApi_CloseAudioRecord();

// Bound but not called by the engine.
PLAYAPI_API bool PlayApi_InitDDraw(uintptr_t window);
PLAYAPI_API bool PlayApi_SetDisplayCallBack(int32_t port, PlayDisplayCallback display, void *user);
// C linkage allows no overloads, which is why the form with callbacks needs a name of its own,
// PlayApi_OpenFileEx.
PLAYAPI_API bool PlayApi_OpenFile(int32_t port, const char *path);
PLAYAPI_API bool PlayApi_SetFileRefCallBack(int32_t port, PlayFileRefCallback callback, void *user);

}  // extern "C"

// Every export name; X(name) is expanded once per export.
#define PLAYAPI_EXPORT_LIST(X)                \
  X(PlayApi_OpenStreamEx)                     \
  X(PlayApi_InputData)                        \
  X(PlayApi_StartPlay)                        \
  X(PlayApi_StopPlay)                         \
  X(PlayApi_CloseStream)                      \
  X(PlayApi_ResetSourceBuffer)                \
  X(PlayApi_ResetBuffer)                      \
  X(PlayApi_RefreshPlay)                      \
  X(PlayApi_GetBufferValue)                   \
  X(PlayApi_GetSourceBufferRemain)            \
  X(PlayApi_QueryInfo)                        \
  X(PlayApi_SetParam)                         \
  X(PlayApi_SetNeedDecodePasswordCallbackFun) \
  X(PlayApi_OpenFileEx)                       \
  X(PlayApi_CloseFile)                        \
  X(PlayApi_SetFileEndCallBack)               \
  X(PlayApi_PlayFast)                         \
  X(PlayApi_PlaySlow)                         \
  X(PlayApi_PlayPause)                        \
  X(PlayApi_PlayOneByOneForhead)              \
  X(PlayApi_PlayOneByOneBack)                 \
  X(PlayApi_GetPlayPos)                       \
  X(PlayApi_SetPlayPos)                       \
  X(PlayApi_PlaySound)                        \
  X(PlayApi_StopSoundShare)                   \
  X(PlayApi_StopSound)                        \
  X(PlayApi_SetVolume)                        \
  X(PlayApi_GetVolume)                        \
  X(PlayApi_CatchPic)                         \
  X(PlayApi_SetColor)                         \
  X(PlayApi_GetColor)                         \
  X(PlayApi_StartDataRecord)                  \
  X(PlayApi_StopDataRecord)                   \
  X(PlayApi_OpenStream)                       \
  X(PlayApi_SetStreamOpenMode)                \
  X(PlayApi_SetDisplayBuf)                    \
  X(PlayApi_OpenAudioRecord)                  \
  X(PlayApi_CloseAudioRecord)                 \
  X(PlayApi_InitDDraw)                        \
  X(PlayApi_SetDisplayCallBack)               \
  X(PlayApi_OpenFile)                         \
  X(PlayApi_SetFileRefCallBack)

// Function-pointer types for binding by name: PlayFn_PlayApi_InputData, ...
#define PLAYAPI_DECLARE_FN_TYPE(name) typedef decltype(&name) PlayFn_##name;
// For PlayApi_StopSound this yields PlayFn_PlayApi_StopSound, a bool (*)(). decltype does not
// evaluate its operand, so the typedefs create no link-time reference to the library. A list entry
// without a prototype fails to compile here, while a prototype left out of the list just gets no
// type. The macro brings its own semicolons.
PLAYAPI_EXPORT_LIST(PLAYAPI_DECLARE_FN_TYPE)
#undef PLAYAPI_DECLARE_FN_TYPE
