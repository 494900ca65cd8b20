#pragma once
// On request (SIGUSR1), the places and texts of every visible widget, of the
// tabs of tab bars and of the rows and cells item views show, in screen
// coordinates, traced in the zorv.start.layout category. Scripts that drive
// the program through its windows find what to click there instead of at
// fixed coordinates. Nothing is installed unless the category's debug lines
// are on.
class QObject;

void InstallLayoutTrace(QObject *parent);
