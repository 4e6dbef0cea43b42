#pragma once
// A main window in a temporary home of its own, with message boxes and dialogs scripted.
#include "frame/AppContext.h"
#include "frame/Base.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <memory>

namespace songdeck::test {

class StartedBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::MessageScript::Start();
        platform::DialogScript::Start();
    }
    void TearDown() override
    {
        base.reset();
        ctx.reset();
        platform::MessageScript::Stop();
        platform::DialogScript::Stop();
    }

    // Creates the context and the window (after the test has put its settings in place).
    frame::Base& make()
    {
        ctx = std::make_unique<frame::AppContext>();
        Prepare(*ctx);
        base = std::make_unique<frame::Base>(*ctx);
        return *base;
    }
    frame::Base& start()
    {
        make();
        EXPECT_TRUE(base->Form_Load());
        return *base;
    }

    // No CD drives, and an exit request is only recorded.
    void Prepare(frame::AppContext& context)
    {
        context.ListCdDrives = [] { return QStringList{}; };
        context.Library.SetTemplatePath(QStringLiteral(SONGDECK_TEMPLATE));
        context.EndProcess = [this](int code) { exitCode = code; };
    }

    QString dataFolder() const { return home.path() + "/.local/share/Songdeck/"; }
    QStringList logLines() const
    {
        QStringList lines = QString::fromUtf8(ReadAll(dataFolder() + "Songdeck.log")).split("\r\n");
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }

    TestHome home;  // first: the context reads the user's folders when it is made
    std::unique_ptr<frame::AppContext> ctx;
    std::unique_ptr<frame::Base> base;
    int exitCode = -1;  // the exit code requested, -1 while none was
};

}  // namespace songdeck::test
