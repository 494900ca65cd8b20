#pragma once
// The notice after the login that names every file the load kept aside
// because it could not be read: each on the line after what happened to it;
// then the files the disk failed to read, left in place, each with its error
// (the stores', and the language and skin files' read before the login).
#include <QString>

class CDataManager;

// The notice's text, empty when the load kept nothing aside. The stores'
// files are handed out once: a second call names none of them.
QString KeptAsideNotice(CDataManager *dm);
