#include "platform/SettingsStore.h"
#include "platform/ProgramLog.h"
#include "platform/RegularFile.h"

#include <QEvent>
#include <QSettings>
#include <QStandardPaths>
#include <climits>

namespace songdeck::platform {
namespace {

// QSettings reads an unquoted value holding commas back as a list; the store's values are plain
// text, so such a list is joined again.
QString toText(const QVariant& v, bool* ok)
{
    *ok = true;
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    if (v.canConvert<QString>())
        return v.toString();
    *ok = false;  // e.g. a hand-written "@Variant(...)" of some other type
    return {};
}

// Why the file at path cannot be used, "" when it can. QSettings reads the file, and takes a lock
// file beside it before it writes: QLockFile would wait for good on a named pipe or a folder there.
QString whyUnusable(const QString& path)
{
    if (QString why = WhyNotAFileAt(path); !why.isEmpty())
        return why;
    const QString lock = path + QStringLiteral(".lock");
    if (const QString why = WhyNotAFileAt(lock); !why.isEmpty())
        return QStringLiteral("Its lock file %1 is in the way. %2").arg(lock, why);
    return {};
}

}  // namespace

// QSettings syncs by itself at the event round after a change, and a sync reads the file again
// when it changed since: a named pipe put there meanwhile would hold the program up for good. The
// store syncs only when it writes, after it has looked at what stands at the file's name.
class SettingsStore::Holder : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::UpdateRequest; }
};

SettingsStore::SettingsStore() : SettingsStore(DefaultPath()) {}

SettingsStore::SettingsStore(const QString& iniPath)
    : path_(iniPath), unusable_(whyUnusable(iniPath)), holder_(std::make_unique<Holder>())
{
    if (!unusable_.isEmpty())
        return;  // QSettings reads the file as it is made
    settings_ = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
    settings_->installEventFilter(holder_.get());
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + ApplicationName
           + QLatin1Char('/') + ApplicationName + QStringLiteral(".ini");
}

QString SettingsStore::storedSection(const QString& section) const
{
    QStringList groups = settings_ ? settings_->childGroups() : QStringList();
    groups += unwritten_.keys();
    for (const QString& g : groups) {
        if (g.compare(section, Qt::CaseInsensitive) == 0)
            return g;
    }
    return {};
}

QString SettingsStore::storedKey(const QString& group, const QString& key) const
{
    QStringList keys;
    if (settings_) {
        settings_->beginGroup(group);
        keys = settings_->childKeys();
        settings_->endGroup();
    }
    keys += unwritten_.value(group).keys();
    for (const QString& k : keys) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return k;
    }
    return {};
}

QString SettingsStore::Get(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (section.isEmpty() || key.isEmpty())
        return defaultValue;
    const QString group = storedSection(section);
    if (group.isEmpty())
        return defaultValue;
    const QString k = storedKey(group, key);
    if (k.isEmpty())
        return defaultValue;
    if (const auto held = unwritten_.constFind(group); held != unwritten_.cend() && held->contains(k))
        return held->value(k);
    if (!settings_)
        return defaultValue;
    bool ok = false;
    const QString value = toText(settings_->value(group + QLatin1Char('/') + k), &ok);
    return ok ? value : defaultValue;
}

void SettingsStore::Set(const QString& section, const QString& key, const QString& value)
{
    if (section.isEmpty() || key.isEmpty())
        return;
    QString group = storedSection(section);
    if (group.isEmpty())
        group = section;
    QString k = storedKey(group, key);
    if (k.isEmpty())
        k = key;
    unwritten_[group][k] = value;
    if (batches_ == 0)
        write();
}

SettingsStore::Batch::Batch(SettingsStore& store) : store_(store)
{
    ++store_.batches_;
}

SettingsStore::Batch::~Batch()
{
    store_.endBatch();
}

void SettingsStore::endBatch()
{
    if (--batches_ == 0)
        write();
}

void SettingsStore::write()
{
    if (unwritten_.isEmpty() || !unusable_.isEmpty())
        return;  // an unusable file's values stay in memory
    unusable_ = whyUnusable(path_);
    if (!unusable_.isEmpty()) {
        AppendToProgramLog(QStringLiteral("Settings are no longer stored in ") + path_ + QStringLiteral(": ")
                           + unusable_);
        return;
    }
    for (auto group = unwritten_.cbegin(); group != unwritten_.cend(); ++group) {
        for (auto key = group->cbegin(); key != group->cend(); ++key)
            settings_->setValue(group.key() + QLatin1Char('/') + key.key(), key.value());
    }
    unwritten_.clear();
    settings_->sync();  // another process (or a later start) reads the file
}

int SettingsStore::GetInt(const QString& section, const QString& key, int defaultValue, int min, int max) const
{
    bool ok = false;
    const qlonglong v = Get(section, key, QString()).trimmed().toLongLong(&ok);
    if (!ok || v < min || v > max)
        return defaultValue;
    return int(v);
}

bool SettingsStore::GetBool(const QString& section, const QString& key, bool defaultValue) const
{
    const QString text = Get(section, key, QString()).trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    return ok ? v != 0 : defaultValue;
}

void SettingsStore::SetInt(const QString& section, const QString& key, int value)
{
    Set(section, key, QString::number(value));
}

void SettingsStore::SetBool(const QString& section, const QString& key, bool value)
{
    Set(section, key, BoolText(value));
}

QStringList SettingsStore::Sections() const
{
    QStringList sections = settings_ ? settings_->childGroups() : QStringList();
    for (auto group = unwritten_.cbegin(); group != unwritten_.cend(); ++group) {
        if (!sections.contains(group.key()))
            sections.append(group.key());
    }
    return sections;
}

}  // namespace songdeck::platform
