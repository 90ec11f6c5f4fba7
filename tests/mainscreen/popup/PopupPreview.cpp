// Shows the popup panel with one of the demo broadcaster's popup pages in a window, so that a
// person can look at it: the demo runs in-process, the page loads through the bridge as in the app.
//
//   popup-preview [--page podcast|recent|video|episode] [--channel ID] [--run SCRIPT]
//                 [--screenshot FILE.png] [--after SECONDS]
//
// --run evaluates a script in the page once it has loaded (e.g. "share('Hør', location.href)").

#include "demo/DemoServer.hpp"
#include "host/GtkWindowHost.hpp"
#include "mainscreen/drawer/MainScreenLayouts.hpp"
#include "mainscreen/popup/KRMetadataBottomView.hpp"
#include "mainscreen/popup/KRPopupContentView.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Settings.hpp"
#include "radio/shell/KRAppDelegate.hpp"
#include "ui/Window.hpp"

#include <cstdio>
#include <string>

namespace {
constexpr double ScreenshotRetry = 0.5;
}

int main(int argc, char** argv) {
    std::string page = "podcast", script, screenshot;
    int channel = 14;
    double after = 8;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--page")
            page = value;
        else if (key == "--channel")
            channel = std::atoi(value.c_str());
        else if (key == "--run")
            script = value;
        else if (key == "--screenshot")
            screenshot = value;
        else if (key == "--after")
            after = std::atof(value.c_str());
    }
    demo::DemoServer demo({});
    if (!demo.start(0)) return 1;
    platform::Settings::shared().set(platform::setting::WebHost, demo.baseUrl());
    if (!host::GtkWindowHost::initialize()) {
        std::fputs("popup-preview: no display\n", stderr);
        return 1;
    }
    platform::RunLoop& loop = platform::RunLoop::main();
    host::GtkWindowHost host(host::PhoneSize, "Popup");
    KRAppDelegate app;
    registerMainScreenLayoutClasses();
    auto root = std::make_shared<ui::ViewController>();
    root->view()->setBackgroundColor(ui::Color::rgba8(40, 48, 60));
    host.window()->addSubview(root->view());
    auto popup = KRPopupContentView::fromLayout({0, 0, 320, 568});
    root->view()->addSubview(popup);
    popup->setRootViewController(root);
    popup->onCloseButttonTapped = [&host] { host.close(); };
    const std::string path = page == "episode" ? "demo/pages/episode/skora-radio-morgenlys-171.html"
                                               : "demo/pages/navigation/" + page +
                                                     ".html?channel=" + std::to_string(channel) + "&view=app";
    popup->setUrl(demo.baseUrl() + path);
    popup->updateBeforeDisplay();
    if (auto bar = popup->bottomBar()) bar->updateWithPodcastTitle("Skora Radio – Morgenlys");
    host.setTerminateHandler([&loop] { loop.quit(); });
    host.show();
    if (!script.empty())
        loop.after(after / 2,
                   [&] { popup->webView()->evaluateScript(script, [](std::optional<std::string>) {}); });
    std::function<void()> shoot = [&] {
        if (!host.isShowing()) return void(loop.after(ScreenshotRetry, shoot));
        host.saveScreenshot(screenshot);
        host.close();
    };
    if (!screenshot.empty()) loop.after(after, shoot);
    loop.run();
    demo.stop();
    return 0;
}
