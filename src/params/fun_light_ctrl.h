// params/fun_light_ctrl.h: controllers that call a member function of their owner.
//
// DS_FunLightCtrl<T, Owner> watches a MediaParamTB<T> and calls (owner.*function)(new value);
// DS_FunLightCtrl2<Owner> watches any parameter and calls (owner.*function)(). They are how a
// layer, brush or particle system hears that a setting changed. Owners make them through a
// ParamBinder (params/param_binder.h), which owns them.
// Depends on params/media_param.h. Single-threaded.
#pragma once

#include "params/media_param.h"

template <class T, class Owner>
class DS_FunLightCtrl final : public MediaControlT<MediaParamTB<T>> {
public:
    using Function = void (Owner::*)(T);

    DS_FunLightCtrl(Owner& owner, Function function) : function_(function), owner_(&owner) {}

    void value_changed(MediaControl*) override
    {
        if (const auto* param = this->param()) (owner_->*function_)(param->value());
    }

private:
    Function function_;
    Owner* owner_;
};

template <class Owner>
class DS_FunLightCtrl2 final : public MediaControl {
public:
    using Function = void (Owner::*)();

    DS_FunLightCtrl2(Owner& owner, Function function) : function_(function), owner_(&owner) {}

    void value_changed(MediaControl*) override { (owner_->*function_)(); }

private:
    Function function_;
    Owner* owner_;
};
