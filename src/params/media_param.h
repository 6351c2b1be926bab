// params/media_param.h: parameters, the values that hold every setting of a scene class.
//
// MediaParam keeps the list of attached controllers (params/media_control.h), in attachment
// order, without owning them. MediaParamTB<T> adds a value: set_value replaces it and notifies
// every controller only when the new value differs; store_without_notify is for the record
// fields that are stored directly. Copying a parameter copies its value, never its
// controllers (those belong to the original's owner); assigning is not offered, set the value.
// Parameters do not move: controllers point at them.
// Values compare with params::same_value: operator== by default, component by component for
// vectors.
// Depends on params/media_control.h, core/math.h (the vector type). Single-threaded (the
// scene's thread).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "core/math.h"
#include "params/media_control.h"

namespace params {

template <class T>
[[nodiscard]] bool same_value(const T& a, const T& b)
{
    return a == b;
}

[[nodiscard]] inline bool same_value(const core::Vector3& a, const core::Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace params

class MediaParam {
public:
    MediaParam() = default;
    MediaParam(const MediaParam&) : MediaParam() {}
    MediaParam& operator=(const MediaParam&) = delete;
    // Tells every attached controller, in order, that the parameter is going away.
    virtual ~MediaParam();

    // Appends `control` (moving it from any parameter it was attached to).
    void attach(MediaControl& control);
    // Removes `control` if it is attached here.
    void detach(MediaControl& control);
    // Calls value_changed(source) on every attached controller, in attachment order.
    void notify_change(MediaControl* source = nullptr);

    [[nodiscard]] std::size_t controller_count() const { return controllers_.size(); }

private:
    std::vector<MediaControl*> controllers_;  // not owned; attachment order
};

template <class T>
class MediaParamTB : public MediaParam {
public:
    using value_type = T;

    MediaParamTB() = default;
    explicit MediaParamTB(T value) : value_(std::move(value)) {}
    MediaParamTB(const MediaParamTB&) = default;

    [[nodiscard]] const T& value() const { return value_; }

    // Replaces the value and notifies the controllers, unless `value` equals the current one.
    void set_value(const T& value)
    {
        if (params::same_value(value, value_)) return;
        value_ = value;
        notify_change(nullptr);
    }

    // Replaces the value without telling anyone (record fields stored directly).
    void store_without_notify(const T& value) { value_ = value; }

private:
    T value_{};
};

template <class P>
void MediaControlT<P>::attach_to(P& param)
{
    param.attach(*this);
}
