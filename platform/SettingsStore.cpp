#include "platform/SettingsStore.h"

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

}  // namespace

// QSettings writes changed values by itself at the next event round; inside a batch that round
// is held back, so that a batch whose work processes events still writes the file once.
class SettingsStore::Holder : public QObject {
public:
    explicit Holder(const int& batches) : batches_(batches) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        return batches_ > 0 && event->type() == QEvent::UpdateRequest;
    }

private:
    const int& batches_;
};

SettingsStore::SettingsStore() : SettingsStore(DefaultPath()) {}

SettingsStore::SettingsStore(const QString& iniPath)
    : path_(iniPath),
      settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)),
      holder_(std::make_unique<Holder>(batches_))
{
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
    const QStringList groups = settings_->childGroups();
    for (const QString& g : groups) {
        if (g.compare(section, Qt::CaseInsensitive) == 0)
            return g;
    }
    return {};
}

QString SettingsStore::storedKey(const QString& group, const QString& key) const
{
    settings_->beginGroup(group);
    const QStringList keys = settings_->childKeys();
    settings_->endGroup();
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
    settings_->setValue(group + QLatin1Char('/') + k, value);
    if (batches_ > 0)
        unwritten_ = true;
    else
        settings_->sync();  // another process (or a later start) reads the file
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
    if (--batches_ > 0 || !unwritten_)
        return;
    unwritten_ = false;
    settings_->sync();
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
    return settings_->childGroups();
}

}  // namespace songdeck::platform
