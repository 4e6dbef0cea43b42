#pragma once
// One media graph: a GStreamer playbin that plays one audio file, with an audiopanorama filter
// for the balance and the playbin's volume for the volume. The player builds a new graph for
// every track and drops it at Stop; nothing else plays audio.
//
// The audio sink is "autoaudiosink" unless SONGDECK_AUDIO_SINK names another element or bin
// description; tests use "fakesink sync=true", so decoding and timing stay real without a sound
// card. The graph is driven from the GUI thread only. Of its messages it keeps just the end of
// the stream and errors, as flags set where GStreamer reports them; the player reads them on its
// own timer, so no message queue grows and nothing polls faster than that timer. A report
// handler, when set, is called on the graph's thread after each of them, after a new duration
// and after each state change of the whole graph, so that a start can wait for them.
#include <QString>
#include <functional>
#include <memory>

namespace songdeck::platform {

class MediaGraph {
public:
    // The graph states as the player counts them.
    enum State { Stopped = 0, Paused = 1, Running = 2 };

    MediaGraph();
    ~MediaGraph();
    MediaGraph(const MediaGraph&) = delete;
    MediaGraph& operator=(const MediaGraph&) = delete;

    // Starts GStreamer once per process; false (with the reason) when it cannot start or lacks
    // the elements the graph needs.
    static bool Initialise(QString* error = nullptr);
    // The sink description in use: SONGDECK_AUDIO_SINK, else "autoaudiosink".
    static QString SinkDescription();
    // Starts GStreamer and loads the plugins a graph on an MP3 file needs (playbin's own, the
    // best MPEG-1 Layer III decoder, the sink's), which the first graph of a process otherwise
    // loads while the user waits. Once per process, on any thread; nothing is played.
    static void LoadPlugins();

    // Builds the graph on the file and brings it to the paused state, so that its duration is
    // known and a file that cannot be decoded fails here. Waits at most timeoutMs for that.
    bool RenderFile(const QString& path, int timeoutMs = 10000);

    bool Run();
    bool Pause();
    bool Stop();
    // The state the graph is in or is changing to, asked with a time-out; Stopped for a graph
    // without a file or after an error.
    State GetState(int timeoutMs = 20);

    // Seconds; false when the graph cannot tell (no file, not prerolled, or not yet: a file
    // without a Xing/Info frame or a length frame has a duration only once some of its audio
    // has been parsed, and GStreamer may revise that first estimate later).
    bool Duration(double& seconds);
    bool CurrentPosition(double& seconds);
    bool SetCurrentPosition(double seconds);

    // Volume in hundredths of a decibel (0 is full volume, -7000 nearly silent, -10000 and below
    // silent); balance from -10000 (left only) to 10000 (right only).
    bool SetVolume(int hundredthsDb);
    bool SetBalance(int balance);
    // The gain and the panorama the pipeline's elements hold (what the volume and the balance
    // became): playbin's linear volume and audiopanorama's position from -1 to 1.
    double ElementVolume() const;
    double ElementPanorama() const;

    // True once the stream has ended: its end was reached, or decoding failed on the way (a file
    // cut short or damaged). Seeking clears it.
    bool Ended();
    // True once GStreamer reported an error for the graph.
    bool Failed() const;
    // The first error the graph reported, which names the cause ("" when none).
    QString ErrorText() const;
    // Called on the thread that made the graph (through its event loop) after the graph reported
    // the end, an error, a new duration or a state change of the whole graph; an empty handler
    // removes it. No call comes once the graph is destroyed.
    void SetReportHandler(std::function<void()> handler);

    // The linear gain for a volume in hundredths of a decibel.
    static double GainOf(int hundredthsDb);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    bool queryTime(bool duration, double& seconds) const;
    static void loadPlugins();
};

}  // namespace songdeck::platform
