// params/undo_ctrl.h: the mirror controller every MediaParamT carries.
//
// UndoCtrlT<T> keeps a copy of its parameter's value, refreshed on every change. In the
// authoring tool it also keeps an undo history; a player never steps through it, so the
// history is left out and only the mirror remains (it keeps the attachment order that owners
// see: the mirror is always the first controller of a MediaParamT).
// Depends on params/media_param.h. Single-threaded.
#pragma once

#include "params/media_param.h"

class UndoCtrl : public MediaControl {};

template <class T>
class UndoCtrlT final : public UndoCtrl {
public:
    [[nodiscard]] const T& mirrored() const { return mirrored_; }

    void value_changed(MediaControl*) override
    {
        if (const auto* param = static_cast<const MediaParamTB<T>*>(attached_param())) mirrored_ = param->value();
    }

private:
    T mirrored_{};
};
