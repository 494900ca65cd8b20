#pragma once
// Conversions between data.xml elements and device, group and video-group
// records.
#include "deviceinfo.h"

class TiXmlElement;

// Device elements hold at most this many channels of each kind.
constexpr int kMaxStoredChannels = 1024;

// 0, or -401 for a missing required attribute (the values read before the
// miss stay in the record). With `full` clear only ID is read.
int ReadDeviceElement(const TiXmlElement *element, DEVICE_INFO &record, bool full);
// Writes the attributes (ID only when `full` is clear); the password is
// stored enciphered.
void WriteDeviceElement(TiXmlElement *element, const DEVICE_INFO &record, bool full);
int ReadOrgElement(const TiXmlElement *element, GROUP_INFO &record);
void WriteOrgElement(TiXmlElement *element, const GROUP_INFO &record);
int ReadVideoElement(const TiXmlElement *element, Video_Channel &entry);
void WriteVideoElement(TiXmlElement *element, const Video_Channel &entry);

// A numeric attribute read as signed decimal (unsigned texts wrap).
bool ReadIntAttribute(const TiXmlElement *element, const char *name, int32_t *value);
// Rewrites a clear PassWord attribute in its enciphered form.
void EncipherPasswordAttribute(TiXmlElement *element);
