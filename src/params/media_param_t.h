// params/media_param_t.h: a parameter with its own mirror controller.
//
// MediaParamT<T> is a MediaParamTB<T> that attaches an UndoCtrlT<T> to itself at
// construction, so it always has at least one controller and the mirror is notified before
// any controller attached later.
// Depends on params/undo_ctrl.h. Single-threaded.
#pragma once

#include "params/undo_ctrl.h"

template <class T>
class MediaParamT : public MediaParamTB<T> {
public:
    MediaParamT() { attach_mirror(); }
    explicit MediaParamT(T value) : MediaParamTB<T>(std::move(value)) { attach_mirror(); }
    MediaParamT(const MediaParamT& other) : MediaParamTB<T>(other) { attach_mirror(); }

    [[nodiscard]] const UndoCtrlT<T>& mirror() const { return mirror_; }

private:
    void attach_mirror()
    {
        this->attach(mirror_);
        mirror_.value_changed(nullptr);
    }

    UndoCtrlT<T> mirror_;
};
