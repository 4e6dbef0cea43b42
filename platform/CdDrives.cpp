#include "platform/CdDrives.h"

#include <QFile>
#include <cdio/cdio.h>

namespace songdeck::platform {

QStringList CdDriveList()
{
    QStringList drives;
    char** devices = cdio_get_devices(DRIVER_DEVICE);
    if (!devices)
        return drives;
    for (char** d = devices; *d; ++d)
        drives.append(QFile::decodeName(*d));
    cdio_free_device_list(devices);
    return drives;
}

}  // namespace songdeck::platform
