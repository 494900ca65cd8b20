#include "cprocessmonitorproject.h"

IMonitorProjectHandler::~IMonitorProjectHandler() = default;
