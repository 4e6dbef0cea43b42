#pragma once
// The per-user settings store: text values addressed by section and key, a default on every read.
//
// The values live in an INI file (by default ~/.config/Songdeck/Songdeck.ini, following
// XDG_CONFIG_HOME). Section and key names are matched without regard to letter case, so a value
// written as "TAG2" is found when "Tag2" is read; a write replaces a value under the spelling
// already stored. Booleans are "True"/"False", numbers plain decimal text. A missing, empty,
// unreadable or garbled file reads as the defaults; nothing is ever reported to the caller.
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

private:
    QString storedSection(const QString& section) const;
    QString storedKey(const QString& storedSection, const QString& key) const;

    QString path_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace songdeck::platform
