/*
 * Keeps both ends of the parameter-controller link in step, so whichever side dies first leaves no
 * dangling pointer in the other.
 */
#include "params/media_param.h"

#include <algorithm>

MediaControl::~MediaControl()
{
    if (param_ != nullptr) param_->detach(*this);
}

MediaParam::~MediaParam()
{
    for (MediaControl* control : controllers_) {
        // Cleared before the callback, so a controller deleting itself there does not call detach
        // on the list being walked.
        control->param_ = nullptr;
        control->param_destroyed();
    }
}

void MediaParam::attach(MediaControl& control)
{
    // Attaching again to the same parameter therefore moves the controller to the end instead of
    // listing it twice.
    if (control.param_ != nullptr) control.param_->detach(control);
    controllers_.push_back(&control);
    control.param_ = this;
}

void MediaParam::detach(MediaControl& control)
{
    const auto it = std::find(controllers_.begin(), controllers_.end(), &control);
    if (it == controllers_.end()) return;
    controllers_.erase(it);
    control.param_ = nullptr;
}

void MediaParam::notify_change(MediaControl* source)
{
    // By index: a callback may attach or detach controllers while the list is being walked.
    for (std::size_t i = 0; i < controllers_.size(); ++i) controllers_[i]->value_changed(source);
}
