#include "chandlehost.h"

CHandleHost::~CHandleHost() = default;

int CHandleHost::PostModuleMessage(void *) { return 0; }
