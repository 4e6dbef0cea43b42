#pragma once
// The CD-ROM drives of the machine, from libcdio's device list. None is the usual case.
#include <QStringList>

namespace songdeck::platform {

// The device paths of the CD-ROM drives found (for example "/dev/sr0").
QStringList CdDriveList();

}  // namespace songdeck::platform
