// The window backend: an SDL2 window with an OpenGL ES 3.0 context. Its input becomes the
// runtime's notices: the mouse and touch fingers are touches (Ctrl with the mouse adds a second,
// mirrored finger), Escape and Backspace the back key, focus changes activate and deactivate;
// while a field has asked for text entry, typed text, the input method's composition and the
// editing keys (Backspace among them) are text notices.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <map>
#include <string>

#include "platform/gpu/GpuContext.h"
#include "platform/gpu/WindowFit.h"
#include "platform/input/TextInput.h"
#include "platform/input/TouchMirror.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"

namespace platform {

namespace {

using RuntimeEvents::TextEditKey;
using RuntimeEvents::TouchData;
using RuntimeEvents::TouchPhase;

// Keeps SDL's video and its GL library loaded for the rest of the process once a window was
// made. Unloading them at the last window's end makes Mesa unload its driver, so a later window
// would load it again, and what the driver keeps for itself would be left behind by a library no
// longer there, unnamed. Nothing of it is released before the process ends.
void holdVideoForTheProcess() {
    static const bool held = [] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
        return SDL_GL_LoadLibrary(nullptr) == 0;
    }();
    (void)held;
}

// The editing key an SDL key stands for while text entry is on, if any.
bool editKeyOf(SDL_Keycode sym, TextEditKey& out) {
    switch (sym) {
        case SDLK_BACKSPACE: out = TextEditKey::Backspace; return true;
        case SDLK_DELETE: out = TextEditKey::Delete; return true;
        case SDLK_LEFT: out = TextEditKey::Left; return true;
        case SDLK_RIGHT: out = TextEditKey::Right; return true;
        case SDLK_HOME: out = TextEditKey::Home; return true;
        case SDLK_END: out = TextEditKey::End; return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: out = TextEditKey::Enter; return true;
        default: return false;
    }
}

constexpr double DEFAULT_DPI = 160.0;

class WindowGpuContext final : public GpuContext {
public:
    WindowGpuContext(const std::string& title, int width, int height, int minimumWidth, int minimumHeight) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw Error::named("GpuError", std::string("[GpuContext] window: no video: ") + SDL_GetError());
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // After the attributes: which GL library SDL loads depends on them.
        holdVideoForTheProcess();
        // A size beyond the display would open partly off the screen: scaled down to its usable
        // area (the screen less its panels), the ratio kept.
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            const auto [w, h] = WindowFit::within(width, height, usable.w, usable.h);
            if (w != width || h != height)
                Log::info("[GpuContext] the window of " + std::to_string(width) + "x" + std::to_string(height) +
                          " is larger than the display's " + std::to_string(usable.w) + "x" + std::to_string(usable.h) +
                          ": opened at " + std::to_string(w) + "x" + std::to_string(h));
            width = w;
            height = h;
        }
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            std::string why = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            throw Error::named("GpuError", "[GpuContext] window: cannot open a window: " + why);
        }
        try {
            createNative();
        } catch (...) {
            SDL_DestroyWindow(window_);
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            throw;
        }
        if (minimumWidth > 0 && minimumHeight > 0) {
            const auto [w, h] = WindowFit::within(minimumWidth, minimumHeight, usable.w, usable.h);
            SDL_SetWindowMinimumSize(window_, w, h);
        }
        SDL_GL_SetSwapInterval(1);
        created();
    }

    ~WindowGpuContext() override {
        shutdown();
        destroyNative();
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool isHeadless() const override { return false; }

    void resizeBackBuffer(int width, int height) override {
        SDL_SetWindowSize(window_, width, height);
        updateSize();
    }

    double screenDpi() const override {
        float ddpi = 0;
        int index = SDL_GetWindowDisplayIndex(window_);
        if (index >= 0 && SDL_GetDisplayDPI(index, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) return ddpi;
        return DEFAULT_DPI;
    }

    void poll() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
    }

protected:
    void createNative() override {
        gl_ = SDL_GL_CreateContext(window_);
        if (!gl_) throw Error::named("GpuError", std::string("[GpuContext] window: no OpenGL ES 3.0 context: ") + SDL_GetError());
        makeCurrentNative();
        updateSize();
    }

    void destroyNative() override {
        if (gl_) SDL_GL_DeleteContext(gl_);
        gl_ = nullptr;
    }

    void makeCurrentNative() override { SDL_GL_MakeCurrent(window_, gl_); }

    void presentNative() override { SDL_GL_SwapWindow(window_); }

private:
    void updateSize() {
        SDL_GL_GetDrawableSize(window_, &width_, &height_);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        scaleX_ = ww > 0 ? double(width_) / ww : 1.0;
        scaleY_ = wh > 0 ? double(height_) / wh : 1.0;
    }

    void touch(int id, TouchPhase phase, double x, double y) {
        if (loop_) loop_->notifyTouch(TouchData{id, phase, x, y});
    }

    // The mouse's touch, and the mirrored finger while Ctrl made one.
    void mouseTouch(TouchPhase phase, double x, double y) {
        bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
        for (const TouchData& t : mirror_.mouse(phase, x, y, ctrl, width_, height_)) touch(t.id, t.phase, t.x, t.y);
    }

    // Fingers get ids from 1 on, in the order they touch; the mouse is touch 0.
    int fingerId(SDL_FingerID f, bool create) {
        auto it = fingers_.find(f);
        if (it != fingers_.end()) return it->second;
        if (!create) return -1;
        int id = 1;
        while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& kv) { return kv.second == id; })) ++id;
        fingers_[f] = id;
        return id;
    }

    void handle(const SDL_Event& e) {
        if (!loop_) return;
        switch (e.type) {
            case SDL_QUIT: loop_->quit(); break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouseDown_ = true;
                mouseTouch(TouchPhase::Began, e.button.x * scaleX_, e.button.y * scaleY_);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
                mouseDown_ = false;
                mouseTouch(TouchPhase::Ended, e.button.x * scaleX_, e.button.y * scaleY_);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                mouseTouch(mouseDown_ ? TouchPhase::Moved : TouchPhase::Hover, e.motion.x * scaleX_, e.motion.y * scaleY_);
                break;
            case SDL_FINGERDOWN:
                touch(fingerId(e.tfinger.fingerId, true), TouchPhase::Began, e.tfinger.x * width_, e.tfinger.y * height_);
                break;
            case SDL_FINGERMOTION: {
                int id = fingerId(e.tfinger.fingerId, false);
                if (id > 0) touch(id, TouchPhase::Moved, e.tfinger.x * width_, e.tfinger.y * height_);
                break;
            }
            case SDL_FINGERUP: {
                int id = fingerId(e.tfinger.fingerId, false);
                if (id > 0) touch(id, TouchPhase::Ended, e.tfinger.x * width_, e.tfinger.y * height_);
                fingers_.erase(e.tfinger.fingerId);
                break;
            }
            case SDL_TEXTINPUT:
                if (TextInput::instance().active())
                    loop_->dispatchEventWith(RuntimeEvents::TEXT_INPUT, RuntimeEvents::TextInputData{e.text.text});
                break;
            case SDL_TEXTEDITING:
                if (TextInput::instance().active())
                    loop_->dispatchEventWith(RuntimeEvents::TEXT_COMPOSITION,
                                             RuntimeEvents::TextCompositionData{e.edit.text, e.edit.start, e.edit.length});
                break;
            case SDL_KEYDOWN: {
                // Editing keys repeat while held; they belong to the field while text entry is on.
                TextEditKey k;
                if (TextInput::instance().active() && editKeyOf(e.key.keysym.sym, k)) {
                    loop_->dispatchEventWith(RuntimeEvents::TEXT_EDIT_KEY, k);
                    break;
                }
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.sym == SDLK_AC_BACK)
                    loop_->notifyBackKey();
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && active_) {
                    active_ = false;
                    loop_->notifyDeactivate();
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !active_) {
                    active_ = true;
                    loop_->notifyActivate();
                } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    noteExposed();
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    updateSize();
                    loop_->dispatchEventWith(RuntimeEvents::RESIZE);
                }
                break;
            default: break;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    bool mouseDown_ = false;
    bool active_ = true;
    std::map<SDL_FingerID, int> fingers_;
    TouchMirror mirror_;
};

}  // namespace

std::unique_ptr<GpuContext> GpuContext::createWindow(const std::string& title, int width, int height, int minimumWidth,
                                                     int minimumHeight) {
    if (width <= 0 || height <= 0)
        throw Error::named("ArgumentError", "[GpuContext] window size must be positive");
    return std::make_unique<WindowGpuContext>(title, width, height, minimumWidth, minimumHeight);
}

}  // namespace platform
