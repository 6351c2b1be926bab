// params/media_control.h: controllers, the objects a parameter tells of its changes.
//
// A controller is attached to at most one parameter (params/media_param.h) and is told, in
// attachment order, whenever that parameter's value changes. Either side may be destroyed
// first: a dying parameter makes its controllers forget it, and a dying controller that is
// still attached removes itself from its parameter's list.
// Controllers run when values change, never per frame by themselves.
// Depends on nothing but params/media_param.h. Single-threaded (the scene's thread).
#pragma once

class MediaParam;

class MediaControl {
public:
    MediaControl() = default;
    MediaControl(const MediaControl&) = delete;
    MediaControl& operator=(const MediaControl&) = delete;
    // Detaches from the parameter if still attached.
    virtual ~MediaControl();

    // The attached parameter's value changed; `source` is the controller that caused the change
    // or nullptr (passed along, looked at by no controller of the engine).
    virtual void value_changed(MediaControl* source) = 0;

    // Called when the attached parameter is being destroyed, after the controller has already
    // forgotten it. Nothing to do by default.
    virtual void param_destroyed() {}

    [[nodiscard]] MediaParam* attached_param() const { return param_; }

private:
    friend class MediaParam;
    MediaParam* param_ = nullptr;  // set by MediaParam::attach, cleared by detach or the parameter's death
};

// A controller that watches a parameter of class P. Attach it with attach_to so that param()
// always has the right class.
template <class P>
class MediaControlT : public MediaControl {
public:
    [[nodiscard]] P* param() const { return static_cast<P*>(attached_param()); }
    void attach_to(P& param);
};
