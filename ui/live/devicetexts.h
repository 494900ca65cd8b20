#pragma once
// The texts the device trees and models show for groups, devices and
// channels, read from the catalogue's records.
#include <QList>
#include <QString>

#include "deviceinfo.h"
#include "runtimetables.h"
#include "tree_item_node.h"

// Which state icon a row shows (kind * 10 + state), kept beside the icon.
constexpr int kStateIconRole = Qt::UserRole + 3;

// The device's name, its address when the name is empty.
QString DeviceText(const DEVICE_INFO &device);
QString GroupText(const GROUP_INFO &group);
// A channel named with its device, as a video group's entry shows it:
// "<device>:<channel name>".
QString VideoEntryText(const DEVICE_INFO &device, int channel);
// The language text of `key` followed directly by number + 1 ("%1%2").
QString NumberedText(const char *key, int number);
// Entry `channel` of a stored name block, empty past the block's 32 entries.
QString StoredChannelName(const QD_CHANNELNAME_CFG &names, int channel);
// The stored name when there is one (block present, in range, not empty),
// else NumberedText(fallbackKey, channel).
QString ChannelText(bool haveNames, const QD_CHANNELNAME_CFG &names, int channel,
                    const char *fallbackKey);
// The ids of the catalogue's devices in its order, taken in one walk so
// that adding each one may read the catalogue again.
QList<int> CatalogueDeviceIds();
// The root group: its parent id is its own id, or it is the catalogue's
// first group (a top group stored with parent 0).
bool IsRootGroup(const GROUP_INFO &group);
// One line of the text dump of a tree or model:
// "<indent><text> [<type>:<id>:<channel>:<param>] icon=<kind>.<state>".
QString DumpLine(const QString &text, const Tree_Item_Node *node, int stateIcon, int depth);
