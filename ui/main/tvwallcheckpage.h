#pragma once
// Until the business page hosts it, the end-to-end check of the TV wall
// (and only it, through ZORV_CHECK_TVWALL) opens the TV-wall entry's panel
// and page in the business tab's place, wired as that page wires them.
class QWidget;

// Null unless the check asked for it.
QWidget *CreateTvWallCheckPage(QWidget *parent);
