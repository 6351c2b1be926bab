// Parameters and their controllers: change-only notification, attachment order, copying,
// and destruction in either order.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "params/media_param_t.h"
#include "params/param_binder.h"

namespace {

// Records every call in one shared log, so order across controllers is visible.
class Recorder final : public MediaControl {
public:
    // Keeps the address of the log, so the log must outlive every recorder that writes to it.
    Recorder(std::vector<int>& log, int id) : log_(&log), id_(id) {}
    void value_changed(MediaControl*) override { log_->push_back(id_); }

private:
    std::vector<int>* log_;
    int id_;
};

TEST(MediaParam, SetValueNotifiesOnlyWhenTheValueChanges)
{
    MediaParamT<unsigned int> param(5);
    std::vector<int> log;
    Recorder recorder(log, 1);
    param.attach(recorder);
    // Equal to the constructor's value, so nothing is logged.
    param.set_value(5);
    EXPECT_TRUE(log.empty());
    param.set_value(6);
    EXPECT_EQ(log, std::vector<int>{1});
    EXPECT_EQ(param.mirror().mirrored(), 6u);
    // The parameter now holds 7 while the mirror stays at 6, the last value that was announced.
    param.store_without_notify(7);
    EXPECT_EQ(log, std::vector<int>{1});
    EXPECT_EQ(param.mirror().mirrored(), 6u) << "a directly stored value reaches no controller";
}

TEST(MediaParam, ControllersHearInAttachmentOrderMirrorFirst)
{
    MediaParamT<int> param;
    std::vector<int> log;
    Recorder first(log, 1);
    Recorder second(log, 2);
    param.attach(first);
    param.attach(second);
    // Two recorders plus the built-in mirror, which is attached before either of them.
    ASSERT_EQ(param.controller_count(), 3u);
    param.set_value(-1);
    EXPECT_EQ(param.mirror().mirrored(), -1);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST(MediaParam, AttachingElsewhereMovesTheController)
{
    // This parameter type has no built-in mirror, so its count can fall to zero once the recorder
    // leaves.
    MediaParamTB<int> a;
    MediaParamTB<int> b;
    std::vector<int> log;
    Recorder recorder(log, 1);
    a.attach(recorder);
    b.attach(recorder);
    EXPECT_EQ(a.controller_count(), 0u);
    EXPECT_EQ(recorder.attached_param(), &b);
    // Both parameters change, but the log gets one entry: the recorder belongs to one parameter at
    // a time, and attaching it to b removed it from a.
    a.set_value(1);
    b.set_value(1);
    EXPECT_EQ(log, std::vector<int>{1});
}

TEST(MediaParam, CopyTakesTheValueButNotTheControllers)
{
    MediaParamT<int> original(3);
    std::vector<int> log;
    Recorder recorder(log, 1);
    original.attach(recorder);
    MediaParamT<int> copy(original);
    EXPECT_EQ(copy.value(), 3);
    EXPECT_EQ(copy.controller_count(), 1u) << "only its own mirror";
    // The copy reports to its own mirror. If the mirror or the recorder were shared, the
    // original's mirror would show 4 or the log would gain an entry.
    copy.set_value(4);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(copy.mirror().mirrored(), 4);
    EXPECT_EQ(original.mirror().mirrored(), 3);
}

TEST(MediaParam, EitherSideMayBeDestroyedFirst)
{
    std::vector<int> log;
    {
        // Held by pointers so that the test, not scope order, decides which side goes first.
        auto param = std::make_unique<MediaParamT<int>>();
        auto recorder = std::make_unique<Recorder>(log, 1);
        param->attach(*recorder);
        param.reset();
        // The dying parameter clears the back pointer of its controllers, which is what lets the
        // recorder's destructor skip detaching.
        EXPECT_EQ(recorder->attached_param(), nullptr);
    }  // the recorder dies after its parameter: it must not touch it
    {
        MediaParamT<int> param;
        auto recorder = std::make_unique<Recorder>(log, 1);
        param.attach(*recorder);
        recorder.reset();
        // The recorder took itself off the list when destroyed, leaving only the mirror.
        EXPECT_EQ(param.controller_count(), 1u);
        param.set_value(9);  // must not call the destroyed recorder
    }
    EXPECT_TRUE(log.empty());
}

// An owner that binds parameters the way scene classes do.
struct Owner {
    std::vector<unsigned int> values;
    int changes = 0;
    // The two callback shapes behave differently when bound: this one receives the current value
    // at once, while on_change waits for a change.
    void on_value(unsigned int v) { values.push_back(v); }
    void on_change() { ++changes; }
};

TEST(ParamBinder, ValueCallbackRunsAtBindingAndOnEachChange)
{
    MediaParamT<unsigned int> speed(50);
    Owner owner;
    ParamBinder<Owner> binder(owner);
    binder.bind(speed, &Owner::on_value);
    EXPECT_EQ(owner.values, std::vector<unsigned int>{50});
    // Repeats the current value, so the list gains only the later 60.
    speed.set_value(50);
    speed.set_value(60);
    EXPECT_EQ(owner.values, (std::vector<unsigned int>{50, 60}));
}

TEST(ParamBinder, PlainCallbackWaitsForTheFirstChange)
{
    MediaParamTB<int> mode;
    Owner owner;
    ParamBinder<Owner> binder(owner);
    binder.bind(mode, &Owner::on_change);
    EXPECT_EQ(owner.changes, 0);
    // An unset parameter already holds 0, so this is no change.
    mode.set_value(0);
    EXPECT_EQ(owner.changes, 0);
    mode.set_value(2);
    EXPECT_EQ(owner.changes, 1);
}

TEST(ParamBinder, OwnerAndParametersMayDieInEitherOrder)
{
    Owner owner;
    {
        auto param = std::make_unique<MediaParamT<unsigned int>>();
        ParamBinder<Owner> binder(owner);
        binder.bind(*param, &Owner::on_value);
        binder.bind(*param, &Owner::on_change);
        param.reset();  // the binder's controllers outlive their parameter
    }
    {
        MediaParamT<unsigned int> param;
        {
            // The inner scope destroys the binder first, and its controllers must leave the
            // parameter's list with it.
            ParamBinder<Owner> binder(owner);
            binder.bind(param, &Owner::on_value);
            binder.bind(param, &Owner::on_change);
        }
        EXPECT_EQ(param.controller_count(), 1u) << "only the mirror is left";
        param.set_value(1);
    }
    // One zero from each of the two bindings, which pass the default value on at once. The 1 set
    // after the binder's end never arrives.
    EXPECT_EQ(owner.values, (std::vector<unsigned int>{0, 0}));
    EXPECT_EQ(owner.changes, 0);
}

}  // namespace
