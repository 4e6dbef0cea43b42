/*
 * Sends libcdio's warnings, errors and failed assertions to the program log, and lists the
 * machine's CD drives. A process-wide std::once_flag ensures the handler is installed only once.
 * CdDriveList installs the handler before calling libcdio, so any message raised while listing
 * reaches the log.
 */
#include "platform/CdDrives.h"

#include "platform/ProgramLog.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <QFile>
#include <mutex>

namespace songdeck::platform {
namespace {

void logCdioMessage(cdio_log_level_t level, const char message[])
{
    const char* kind = nullptr;
    switch (level) {
    case CDIO_LOG_WARN:
        kind = "warning";
        break;
    case CDIO_LOG_ERROR:
        kind = "error";
        break;
    case CDIO_LOG_ASSERT:
        kind = "failed assertion";
        break;
    default:
        return;  // debugging and information: not for the log
    }
    AppendToProgramLog(
        QStringLiteral("libcdio %1: %2").arg(QLatin1String(kind), QString::fromLocal8Bit(message).trimmed()));
}

}  // namespace

void InstallCdioLogHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] { cdio_log_set_handler(&logCdioMessage); });
}

QStringList CdDriveList()
{
    InstallCdioLogHandler();
    QStringList drives;
    char** devices = cdio_get_devices(DRIVER_DEVICE);
    if (!devices)
        return drives;
    for (char** d = devices; *d; ++d)
        drives.append(QFile::decodeName(*d));
    // Each name is already decoded into its own QString, so the libcdio list can be freed before
    // returning.
    cdio_free_device_list(devices);
    return drives;
}

}  // namespace songdeck::platform
