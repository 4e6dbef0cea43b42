#pragma once
// The per-user settings store: text values addressed by section and key, a default on every read.
//
// The values live in an INI file (by default ~/.config/Songdeck/Songdeck.ini, following
// XDG_CONFIG_HOME). Section and key names are matched without regard to letter case, so a value
// written as "TAG2" is found when "Tag2" is read; a write replaces a value under the spelling
// already stored. Booleans are "True"/"False", numbers plain decimal text. A missing, empty,
// unreadable or garbled file reads as the defaults; nothing is ever reported to the caller.
//
// Every write reaches the file before Set returns, unless a Batch is alive: then the values
// change in memory (reads see them at once) and the file is written once, when the last Batch
// ends. The file is always replaced whole (written beside it, synced, renamed over it; through a
// link to a file, the file it leads to), so a crash leaves either the values from before the
// batch or those after it.
//
// Something other than a file at the file's name (a named pipe, a socket, a device, a folder, a
// link to one of them or one that leads nowhere), or at the name of the lock file a write takes
// beside it (the name and ".lock"), is never opened: a named pipe would hold the program up for
// good. The store then starts from the defaults and keeps what is set in memory for
// as long as it lives, and nothing it does takes that thing's place. Unusable() says why; a
// store that finds such a thing there only when it comes to write stops writing from then on.
#include <QMap>
#include <QString>
#include <QStringList>
#include <climits>
#include <memory>

class QSettings;

namespace songdeck::platform {

class SettingsStore {
public:
    // The application name every value is stored under.
    static inline const QString ApplicationName = QStringLiteral("Songdeck");

    // The store at the user's XDG config location.
    SettingsStore();
    // A store in the given INI file (tests).
    explicit SettingsStore(const QString& iniPath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    static QString DefaultPath();
    QString path() const { return path_; }
    // Why the file is neither read nor written, for the user; "" while the store uses it.
    QString Unusable() const { return unusable_; }

    QString Get(const QString& section, const QString& key, const QString& defaultValue) const;
    void Set(const QString& section, const QString& key, const QString& value);

    // A value that is not a whole decimal number within [min, max] reads as the default.
    int GetInt(const QString& section, const QString& key, int defaultValue, int min = INT_MIN,
               int max = INT_MAX) const;
    // "True"/"False" in any letter case, or a whole number (0 is False); anything else is the
    // default.
    bool GetBool(const QString& section, const QString& key, bool defaultValue) const;
    void SetInt(const QString& section, const QString& key, int value);
    void SetBool(const QString& section, const QString& key, bool value);

    static QString BoolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

    // The section names as stored.
    QStringList Sections() const;

    // Gathers the writes of one user action into one write of the file. Nested batches join the
    // outer one; events processed meanwhile write nothing.
    class Batch {
    public:
        explicit Batch(SettingsStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SettingsStore& store_;
    };

private:
    class Holder;
    void endBatch();
    void write();

    QString storedSection(const QString& section) const;
    QString storedKey(const QString& storedSection, const QString& key) const;

    QString path_;
    QString unusable_;
    int batches_ = 0;
    // Values set that the file does not hold yet (inside a batch, or for good once the file is
    // unusable), by their stored section and key. QSettings gets them only right before it writes:
    // changes it held would be written by its destructor, whatever stands at the name by then.
    QMap<QString, QMap<QString, QString>> unwritten_;
    std::unique_ptr<QSettings> settings_;  // none when the file was unusable from the start
    std::unique_ptr<Holder> holder_;       // keeps QSettings from reading or writing on its own
};

}  // namespace songdeck::platform
