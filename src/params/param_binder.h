// params/param_binder.h: the member through which an owner binds its parameters to callbacks.
//
// bind(param, &Owner::on_value) makes a DS_FunLightCtrl, attaches it and calls it once at
// once, so the owner sees the current value while binding; bind(param, &Owner::on_change)
// makes a DS_FunLightCtrl2, which first runs at the first change. The binder owns every
// controller it made and destroys them with itself. Owners usually hold the binder as a member
// after their parameters; any order is safe, because parameters and controllers forget each
// other whichever dies first. A binder is not copied: a copied owner binds its own copies.
// Depends on params/fun_light_ctrl.h. Single-threaded.
#pragma once

#include <memory>
#include <vector>

#include "params/fun_light_ctrl.h"

template <class Owner>
class ParamBinder {
public:
    explicit ParamBinder(Owner& owner) : owner_(&owner) {}
    ParamBinder(const ParamBinder&) = delete;
    ParamBinder& operator=(const ParamBinder&) = delete;

    template <class T>
    void bind(MediaParamTB<T>& param, void (Owner::*function)(T))
    {
        auto control = std::make_unique<DS_FunLightCtrl<T, Owner>>(*owner_, function);
        control->attach_to(param);
        control->value_changed(nullptr);
        controllers_.push_back(std::move(control));
    }

    void bind(MediaParam& param, void (Owner::*function)())
    {
        auto control = std::make_unique<DS_FunLightCtrl2<Owner>>(*owner_, function);
        param.attach(*control);
        controllers_.push_back(std::move(control));
    }

    [[nodiscard]] std::size_t size() const { return controllers_.size(); }

private:
    Owner* owner_;
    std::vector<std::unique_ptr<MediaControl>> controllers_;  // owned; creation order
};
