/*
 * Defines CGlobal's one start-up settings object, default-constructed before main.
 */
#include "settings/global.h"

StartupSettings CGlobal::startup_;
