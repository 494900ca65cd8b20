/*
 * Packs tree node values into drag data and reads them back. The payload is a 32-bit count
 * followed by four 32-bit integers per node, so two nodes take 36 bytes; writer and reader must
 * keep the same field order. The item pointer is not written and stays null in decoded nodes.
 */
#include "treenodemime.h"

#include <QDataStream>
#include <QMimeData>
#include <QStringList>

const char kTreeNodeMimeType[] = "application/x-zorv-tree-nodes";

namespace {
constexpr int kMaxNodes = 100000;  // a payload claiming more is damaged
}

QMimeData *EncodeTreeNodes(const QList<Tree_Item_Node> &nodes, const QStringList &texts) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << qint32(nodes.size());
  for (const Tree_Item_Node &n : nodes)
    out << qint32(n.NodeType) << qint32(n.ID) << qint32(n.Channel) << qint32(n.Param);
  auto *data = new QMimeData;
  data->setData(QLatin1String(kTreeNodeMimeType), bytes);
  data->setText(texts.join(QLatin1Char('\n')));
  return data;
}

QList<Tree_Item_Node> DecodeTreeNodes(const QMimeData *data) {
  QList<Tree_Item_Node> nodes;
  if (!data || !data->hasFormat(QLatin1String(kTreeNodeMimeType))) return nodes;
  QByteArray bytes = data->data(QLatin1String(kTreeNodeMimeType));
  QDataStream in(&bytes, QIODevice::ReadOnly);
  qint32 count = 0;
  in >> count;
  // Checked before the loop, so a damaged count cannot drive a huge number of reads.
  if (in.status() != QDataStream::Ok || count < 0 || count > kMaxNodes) return nodes;
  for (qint32 i = 0; i < count; ++i) {
    qint32 type = 0, id = 0, channel = 0, param = 0;
    in >> type >> id >> channel >> param;
    // A payload that ends early gives an empty list, not the nodes read so far.
    if (in.status() != QDataStream::Ok) return {};
    Tree_Item_Node node;
    node.NodeType = type;
    node.ID = id;
    node.Channel = channel;
    node.Param = param;
    nodes.append(node);
  }
  return nodes;
}
