/*
 * Defines the one process-wide set of package strings, all empty at start.
 */
#include "server/package_strings.h"

PackageStrings g_package;
