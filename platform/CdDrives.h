#pragma once
// The CD-ROM drives of the machine, from libcdio's device list. None is the usual case.
#include <QStringList>

namespace songdeck::platform {

// The device paths of the CD-ROM drives found (for example "/dev/sr0").
QStringList CdDriveList();

// Puts the program's own handler in place of libcdio's, which ends the process on an error or a
// failed assertion: warnings, errors and assertions go to the program's log and the call that
// met them fails as it would, so a drive or disc libcdio cannot read ends in the ripper's message.
// Call before libcdio's first use; a second call does nothing.
void InstallCdioLogHandler();

}  // namespace songdeck::platform
