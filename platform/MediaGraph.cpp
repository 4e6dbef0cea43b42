#include "platform/MediaGraph.h"

#include "platform/RegularFile.h"

#include <gst/gst.h>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace songdeck::platform {
namespace {

// playbin's flags: audio only, with its own volume where the sink has none (no video or
// subtitle sinks for the pictures some files carry).
constexpr guint PlayFlagAudio = 0x02;
constexpr guint PlayFlagSoftVolume = 0x10;

QString takeError(GError* error)
{
    const QString text = error ? QString::fromUtf8(error->message) : QString();
    if (error)
        g_error_free(error);
    return text;
}

}  // namespace

struct MediaGraph::Impl {
    GstElement* pipeline = nullptr;
    GstElement* panorama = nullptr;
    std::atomic<bool> ended{false};
    std::atomic<bool> failed{false};
    // Lives on the thread that made the graph: reports are handed to it, and those still queued
    // when the graph goes are dropped with it.
    QObject reporter;
    std::function<void()> report;
    bool rendered = false;  // the file was taken: only then may the graph run
    mutable QMutex errorLock;
    QString error;

    void setError(const QString& text)
    {
        QMutexLocker lock(&errorLock);
        error = text;
    }
    // GStreamer's errors: the first names the cause ("Could not determine type of stream."); those
    // after it are what the cause led to further down the graph ("Internal data stream error.").
    void addError(const QString& text)
    {
        QMutexLocker lock(&errorLock);
        if (error.isEmpty())
            error = text;
    }

    // Runs on the streaming threads: keeps only what the player acts on (the end, an error) and
    // drops every message, so nothing piles up on the bus while a track plays.
    static GstBusSyncReply onMessage(GstBus*, GstMessage* message, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        bool tell = true;
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            self->ended = true;
            break;
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            self->addError(takeError(error));
            self->failed = true;
            self->ended = true;
            break;
        }
        case GST_MESSAGE_DURATION_CHANGED:
            break;
        case GST_MESSAGE_STATE_CHANGED:
        case GST_MESSAGE_ASYNC_DONE:
            tell = GST_MESSAGE_SRC(message) == GST_OBJECT(self->pipeline);
            break;
        default:
            tell = false;
            break;
        }
        gst_message_unref(message);
        if (tell)
            QMetaObject::invokeMethod(
                &self->reporter,
                [self] {
                    if (self->report)
                        self->report();
                },
                Qt::QueuedConnection);
        return GST_BUS_DROP;
    }

    ~Impl()
    {
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            GstBus* bus = gst_element_get_bus(pipeline);
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
            gst_object_unref(pipeline);
        }
        if (panorama)
            gst_object_unref(panorama);
    }
};

MediaGraph::MediaGraph() : d_(std::make_unique<Impl>()) {}

MediaGraph::~MediaGraph() = default;

bool MediaGraph::Initialise(QString* error)
{
    static std::once_flag once;
    static bool ready = false;
    static QString reason;
    std::call_once(once, [] {
        GError* err = nullptr;
        if (!gst_init_check(nullptr, nullptr, &err)) {
            reason = QStringLiteral("GStreamer cannot start: ") + takeError(err);
            return;
        }
        for (const char* factory : {"playbin", "audiopanorama"}) {
            GstElementFactory* f = gst_element_factory_find(factory);
            if (!f) {
                reason = QStringLiteral("The GStreamer element \"%1\" is missing.").arg(QString::fromLatin1(factory));
                return;
            }
            gst_object_unref(f);
        }
        ready = true;
    });
    if (error)
        *error = reason;
    return ready;
}

void MediaGraph::LoadPlugins()
{
    static std::once_flag once;
    std::call_once(once, [] { loadPlugins(); });
}

void MediaGraph::loadPlugins()
{
    if (!Initialise())
        return;
    // playbin's own plugins (the elements it builds for a file, the type finders, the MPEG audio
    // parser, the volume and the balance filter)...
    GstRegistry* registry = gst_registry_get();
    for (const char* name : {"playback", "coreelements", "typefindfunctions", "audioparsers", "audioconvert",
                             "audioresample", "volume", "audiofx"}) {
        if (GstPlugin* plugin = gst_registry_find_plugin(registry, name)) {
            if (GstPlugin* loaded = gst_plugin_load(plugin))
                gst_object_unref(loaded);
            gst_object_unref(plugin);
        }
    }
    // ...the decoder decodebin takes first for MPEG-1 Layer III...
    GList* decoders = gst_element_factory_list_get_elements(
        GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_MARGINAL);
    GstCaps* mp3 = gst_caps_from_string("audio/mpeg, mpegversion=(int)1, layer=(int)3, parsed=(boolean)true");
    GList* fitting = g_list_sort(gst_element_factory_list_filter(decoders, mp3, GST_PAD_SINK, FALSE),
                                 gst_plugin_feature_rank_compare_func);
    if (fitting) {
        if (GstPluginFeature* loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(fitting->data)))
            gst_object_unref(loaded);
    }
    gst_plugin_feature_list_free(fitting);
    gst_caps_unref(mp3);
    gst_plugin_feature_list_free(decoders);
    // ...and the sink's.
    GError* err = nullptr;
    if (GstElement* sink = gst_parse_bin_from_description(SinkDescription().toUtf8().constData(), TRUE, &err))
        gst_object_unref(gst_object_ref_sink(sink));
    g_clear_error(&err);
}

QString MediaGraph::SinkDescription()
{
    const QString sink = qEnvironmentVariable("SONGDECK_AUDIO_SINK").trimmed();
    return sink.isEmpty() ? QStringLiteral("autoaudiosink") : sink;
}

bool MediaGraph::RenderFile(const QString& path, int timeoutMs)
{
    QString why;
    if (d_->pipeline || !Initialise(&why)) {
        d_->setError(d_->pipeline ? QStringLiteral("The graph holds a file already.") : why);
        return false;
    }
    // The file source would wait for ever on a FIFO: only a regular file is handed to it.
    if (QFileInfo(path).exists() && !IsRegularFile(path)) {
        d_->setError(NotAFileReason());
        return false;
    }
    GError* err = nullptr;
    const QByteArray local = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    gchar* uri = gst_filename_to_uri(local.constData(), &err);
    if (!uri) {
        d_->setError(takeError(err));
        return false;
    }
    GstElement* sink = gst_parse_bin_from_description(SinkDescription().toUtf8().constData(), TRUE, &err);
    if (!sink) {
        g_free(uri);
        d_->setError(QStringLiteral("The audio sink cannot be made: ") + takeError(err));
        return false;
    }
    d_->pipeline = gst_element_factory_make("playbin", nullptr);
    d_->panorama = gst_element_factory_make("audiopanorama", nullptr);
    if (d_->pipeline)
        gst_object_ref_sink(d_->pipeline);
    if (d_->panorama)
        gst_object_ref_sink(d_->panorama);  // the graph keeps its own reference for the balance
    if (!d_->pipeline || !d_->panorama) {
        g_free(uri);
        gst_object_unref(gst_object_ref_sink(sink));
        d_->setError(QStringLiteral("The playbin or audiopanorama element cannot be made."));
        d_->failed = true;
        return false;
    }
    GstBus* bus = gst_element_get_bus(d_->pipeline);
    gst_bus_set_sync_handler(bus, &Impl::onMessage, d_.get(), nullptr);
    gst_object_unref(bus);
    g_object_set(d_->pipeline, "uri", uri, "audio-sink", sink, "audio-filter", d_->panorama, "flags",
                 PlayFlagAudio | PlayFlagSoftVolume, nullptr);
    g_free(uri);

    GstState state = GST_STATE_VOID_PENDING;
    GstStateChangeReturn ret = gst_element_set_state(d_->pipeline, GST_STATE_PAUSED);
    if (ret != GST_STATE_CHANGE_FAILURE)
        ret = gst_element_get_state(d_->pipeline, &state, nullptr, GstClockTime(std::max(timeoutMs, 0)) * GST_MSECOND);
    if (ret == GST_STATE_CHANGE_SUCCESS && state == GST_STATE_PAUSED && !d_->failed) {
        d_->rendered = true;
        return true;
    }
    if (ret == GST_STATE_CHANGE_ASYNC)
        d_->setError(QStringLiteral("The file did not open in time."));
    // A graph that could not take its file stays stopped: nothing may run it later. Stopping it
    // also waits for its streaming threads, so an error one of them is still reporting has been
    // kept (the failed state can come back before the error reaches the bus).
    gst_element_set_state(d_->pipeline, GST_STATE_NULL);
    d_->addError(QStringLiteral("The file cannot be played."));
    d_->failed = true;
    return false;
}

bool MediaGraph::Run()
{
    return d_->rendered && gst_element_set_state(d_->pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool MediaGraph::Pause()
{
    return d_->rendered && gst_element_set_state(d_->pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

bool MediaGraph::Stop()
{
    return d_->pipeline && gst_element_set_state(d_->pipeline, GST_STATE_NULL) != GST_STATE_CHANGE_FAILURE;
}

MediaGraph::State MediaGraph::GetState(int timeoutMs)
{
    if (!d_->pipeline)
        return Stopped;
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    const GstStateChangeReturn ret =
        gst_element_get_state(d_->pipeline, &current, &pending, GstClockTime(std::max(timeoutMs, 0)) * GST_MSECOND);
    if (ret == GST_STATE_CHANGE_FAILURE)
        return Stopped;
    // A change still under way counts as the state it is heading for, as a graph that was told
    // to run counts as running.
    const GstState state = pending != GST_STATE_VOID_PENDING ? pending : current;
    if (state == GST_STATE_PLAYING)
        return Running;
    if (state == GST_STATE_PAUSED)
        return Paused;
    return Stopped;
}

bool MediaGraph::Duration(double& seconds)
{
    return queryTime(true, seconds);
}

bool MediaGraph::CurrentPosition(double& seconds)
{
    return queryTime(false, seconds);
}

bool MediaGraph::queryTime(bool duration, double& seconds) const
{
    gint64 ns = 0;
    if (!d_->pipeline
        || !(duration ? gst_element_query_duration(d_->pipeline, GST_FORMAT_TIME, &ns)
                      : gst_element_query_position(d_->pipeline, GST_FORMAT_TIME, &ns))
        || ns < 0)
        return false;
    seconds = double(ns) / GST_SECOND;
    return true;
}

bool MediaGraph::SetCurrentPosition(double seconds)
{
    if (!d_->rendered || !(seconds >= 0))
        return false;
    const auto ns = gint64(std::llround(seconds * GST_SECOND));
    if (!gst_element_seek_simple(d_->pipeline, GST_FORMAT_TIME,
                                 GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), ns))
        return false;
    d_->ended = false;
    return true;
}

double MediaGraph::GainOf(int hundredthsDb)
{
    if (hundredthsDb <= -10000)
        return 0.0;
    return std::min(1.0, std::pow(10.0, hundredthsDb / 2000.0));
}

bool MediaGraph::SetVolume(int hundredthsDb)
{
    if (!d_->pipeline)
        return false;
    g_object_set(d_->pipeline, "volume", GainOf(hundredthsDb), nullptr);
    return true;
}

bool MediaGraph::SetBalance(int balance)
{
    if (!d_->panorama)
        return false;
    const double position = std::clamp(balance / 10000.0, -1.0, 1.0);
    g_object_set(d_->panorama, "panorama", gfloat(position), nullptr);
    return true;
}

double MediaGraph::ElementVolume() const
{
    gdouble volume = -1;
    if (d_->pipeline)
        g_object_get(d_->pipeline, "volume", &volume, nullptr);
    return volume;
}

double MediaGraph::ElementPanorama() const
{
    gfloat position = 0;
    if (d_->panorama)
        g_object_get(d_->panorama, "panorama", &position, nullptr);
    return position;
}

bool MediaGraph::Ended()
{
    return d_->ended;
}

bool MediaGraph::Failed() const
{
    return d_->failed;
}

void MediaGraph::SetReportHandler(std::function<void()> handler)
{
    d_->report = std::move(handler);
}

QString MediaGraph::ErrorText() const
{
    QMutexLocker lock(&d_->errorLock);
    return d_->error;
}

}  // namespace songdeck::platform
