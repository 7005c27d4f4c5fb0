// Model instances, controlled animations, track masks and pose sampling of
// the granny/ layer.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/granny/GrannyMath.h"
#include "platform/granny/GrannyModel.h"

using namespace granny_math;

// One animation's track group playing on one instance. The instance lists and owns the control,
// while the animation and track group are borrowed and must outlive it. The per-bone vectors use
// the bone indices of the instance's skeleton.
struct granny_control {
    granny_model_instance* Instance = nullptr;
    const granny_animation* Animation = nullptr;
    const granny_track_group* TrackGroup = nullptr;
    std::vector<int32_t> TrackOfBone;      // per bone of the model: its track, or -1
    std::vector<float> MaskWeights;        // per bone; empty: all 1
    std::vector<float> PositionOffsets;    // per bone, 3 floats; empty: none
    float Clock = 0.0f;                    // the model clock last seen
    // Animation time before wrapping: it may run past the duration or below zero. SampleTime turns
    // it into a time inside the animation.
    float LocalClock = 0.0f;
    float Speed = 1.0f;
    float Weight = 1.0f;
    // 0 means looping without end.
    int32_t LoopCount = 1;
    bool Active = true;
};

// Owns its controls, which GrannyFreeModelInstance deletes; the model is borrowed.
struct granny_model_instance {
    const granny_model* Model = nullptr;
    std::vector<granny_control*> Controls;
};

// Collects the settings between GrannyBeginControlledAnimation and GrannyEndControlledAnimation.
// The setters only store pointers, so the mask and models must live until the end call, which
// reads them and deletes the builder.
struct granny_controlled_animation_builder {
    float StartTime = 0.0f;
    const granny_animation* Animation = nullptr;
    int32_t TrackGroupIndex = -1;
    granny_model_instance* Instance = nullptr;
    const granny_track_mask* Mask = nullptr;
    const granny_model* FromModel = nullptr;
    const granny_model* ToModel = nullptr;
};

// ---------------------------------------------------------------------------
// Masks

granny_track_mask* GrannyNewTrackMask(float defaultWeight, int32_t boneCount)
{
    auto* mask = new granny_track_mask;
    // The max turns a negative count into an empty mask; cast directly, it would become an
    // enormous size.
    mask->BoneWeights.assign(size_t(std::max(boneCount, 0)), defaultWeight);
    return mask;
}
void GrannyFreeTrackMask(granny_track_mask* mask) { delete mask; }
void GrannySetTrackMaskBoneWeight(granny_track_mask* mask, int32_t bone, float weight)
{
    // Bones outside the mask are ignored, so a mask does not grow after it is made.
    if (mask && bone >= 0 && size_t(bone) < mask->BoneWeights.size())
        mask->BoneWeights[size_t(bone)] = weight;
}

// ---------------------------------------------------------------------------
// Instances

granny_model_instance* GrannyInstantiateModel(const granny_model* model)
{
    if (!model)
        return nullptr;
    auto* instance = new granny_model_instance;
    instance->Model = model;
    return instance;
}

void GrannyFreeModelInstance(granny_model_instance* instance)
{
    if (!instance)
        return;
    // Deletes the controls directly, as GrannyFreeControl would erase from the list this loop
    // walks. Control pointers that callers still hold are dead afterwards and must not be freed
    // again.
    for (granny_control* control : instance->Controls) {
        control->Instance = nullptr;
        delete control;
    }
    delete instance;
}

const granny_model* GrannyGetSourceModel(const granny_model_instance* instance)
{
    return instance ? instance->Model : nullptr;
}

void GrannySetModelClock(granny_model_instance* instance, float seconds)
{
    if (!instance)
        return;
    for (granny_control* control : instance->Controls) {
        // Moves by the step since the last call, scaled by speed: from 10 to 10.5 at speed 2 adds
        // 1.0. A speed changed in between applies to the whole step. Inactive controls advance
        // too, and a clock set back runs the animation back.
        control->LocalClock += (seconds - control->Clock) * control->Speed;
        control->Clock = seconds;
    }
}

namespace {

// The animation time of a control: its local clock wrapped into the loop it is
// in, held at the end once its loops are done.
float SampleTime(const granny_control* c)
{
    const float duration = c->Animation->Duration;
    if (duration <= 0.0f)
        return 0.0f;
    float t = c->LocalClock;
    if (c->LoopCount > 0) {
        const float end = duration * float(c->LoopCount);
        // With duration 2 and 3 loops, clock 5 wraps to 1, but 6 is held at 2. Without this
        // return, fmod(6, 2) would give 0 and the model would jump back to its first frame.
        if (t >= end)
            return duration;
        if (t <= 0.0f)
            return 0.0f;
    }
    // fmod keeps the sign of the clock, so when looping without end -0.5 stays -0.5 and the
    // addition below makes it 1.5 for a duration of 2.
    t = std::fmod(t, duration);
    if (t < 0.0f)
        t += duration;
    return t;
}

// Values of a curve at time t (Dimension floats into out); false for an
// empty curve.
bool SampleCurve(const granny_curve& curve, float t, float* out)
{
    const size_t keys = curve.Knots.size();
    // out is left untouched here, and SampleTrack relies on that to keep the rest pose.
    if (keys == 0 || curve.Dimension == 0)
        return false;
    const size_t d = size_t(curve.Dimension);
    // Times outside the knots hold the first or last key. This also leaves at least two keys and a
    // t strictly between the ends for the search below.
    if (keys == 1 || t <= curve.Knots.front()) {
        std::memcpy(out, curve.Controls.data(), d * sizeof(float));
        return true;
    }
    if (t >= curve.Knots.back()) {
        std::memcpy(out, &curve.Controls[(keys - 1) * d], d * sizeof(float));
        return true;
    }
    // Finds the first knot beyond t, which is between 1 and keys - 1 after the clamps. With knots
    // 0, 1, 3 and t = 1, hi is 2 and lo is 1; t = 2 gives the same pair with s = 0.5.
    const size_t hi = size_t(std::upper_bound(curve.Knots.begin(), curve.Knots.end(), t) - curve.Knots.begin());
    const size_t lo = hi - 1;
    const float* a = &curve.Controls[lo * d];
    const float* b = &curve.Controls[hi * d];
    const float span = curve.Knots[hi] - curve.Knots[lo];
    // Step curves hold the earlier key until the next one. The span test keeps the division below
    // from dividing by zero.
    if (curve.Step || span <= 0.0f) {
        std::memcpy(out, a, d * sizeof(float));
        return true;
    }
    const float s = (t - curve.Knots[lo]) / span;
    // A curve of four values is treated as a quaternion. q and -q are the same rotation, so b is
    // negated when the dot product is negative; blending without that would take the long way
    // round.
    if (d == 4) {
        // Orientations take the shorter way round, then unit length.
        const float sign = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]) < 0.0f ? -1.0f : 1.0f;
        for (size_t i = 0; i < 4; ++i)
            out[i] = a[i] + (sign * b[i] - a[i]) * s;
        NormalizeQuaternion(out);
        return true;
    }
    for (size_t i = 0; i < d; ++i)
        out[i] = a[i] + (b[i] - a[i]) * s;
    return true;
}

void SampleTrack(const granny_transform_track& track, float t, granny_transform& out)
{
    // The results are ignored on purpose: out must come in filled, and a part whose curve is empty
    // keeps its value. SampleCurve writes Dimension floats, so the curves must not exceed 3, 4 and
    // 9.
    SampleCurve(track.PositionCurve, t, out.Position);
    SampleCurve(track.OrientationCurve, t, out.Orientation);
    SampleCurve(track.ScaleShearCurve, t, &out.ScaleShear[0][0]);
}

}  // namespace

// Blends the instance's controls into the local pose, bone by bone, as a weighted sum of their
// samples. It reads the clocks that GrannySetModelClock set and changes none of them. Bones
// outside the requested range keep what the pose held.
void GrannySampleModelAnimations(granny_model_instance* instance, int32_t firstBone, int32_t boneCount,
                                 granny_local_pose* localPose)
{
    if (!instance || !localPose)
        return;
    // Counts the time up to whichever return is taken, because the destructor adds it.
    platform::granny::ScopedWorkTimer timer(platform::granny::MutableWorkCounters().sampleSeconds);
    const granny_skeleton* skeleton = instance->Model->Skeleton;
    if (!skeleton)
        return;
    // The range is cut to the bones that both the skeleton and the pose have, and a negative
    // firstBone starts at 0 in the loop below.
    const int32_t end = std::min({firstBone + boneCount, int32_t(skeleton->Bones.size()),
                                  GrannyGetLocalPoseBoneCount(localPose)});
    // The controls that take part, with their animation times.
    granny_control* active[16];
    float times[16];
    int n = 0;
    // At most 16 controls are blended, in the order they were attached. Sample times are worked
    // out here once per control, since they do not depend on the bone.
    for (granny_control* c : instance->Controls)
        if (c->Active && c->Weight > 0.0f && n < 16) {
            times[n] = SampleTime(c);
            active[n++] = c;
        }
    for (int32_t b = std::max(firstBone, 0); b < end; ++b) {
        const granny_transform& rest = skeleton->Bones[size_t(b)].LocalTransform;
        granny_transform& out = *GrannyGetLocalPoseTransform(localPose, b);
        float total = 0.0f;
        granny_transform sum;
        // The sum has to start from zero, so the orientation's w and the ScaleShear diagonal,
        // which are 1 in an identity transform, are cleared.
        sum.Orientation[3] = 0.0f;
        for (int k = 0; k < 3; ++k)
            sum.ScaleShear[k][k] = 0.0f;
        int contributors = 0;
        granny_transform single;
        for (int i = 0; i < n; ++i) {
            const granny_control* c = active[i];
            const int32_t track = c->TrackOfBone[size_t(b)];
            // A control without a track for this bone adds neither a sample nor weight, so it does
            // not pull the bone toward the rest pose.
            if (track < 0)
                continue;
            const float w = c->Weight * (c->MaskWeights.empty() ? 1.0f : c->MaskWeights[size_t(b)]);
            if (w <= 0.0f)
                continue;
            // Starting from the rest pose gives sensible values to the parts that the track has no
            // keys for.
            granny_transform s = rest;
            SampleTrack(c->TrackGroup->TransformTracks[size_t(track)], times[i], s);
            // Shifts the sampled position by the difference between the two models' rest
            // positions. It comes before weighting, so the shift fades with the control.
            if (!c->PositionOffsets.empty())
                for (int k = 0; k < 3; ++k)
                    s.Position[k] += c->PositionOffsets[size_t(b) * 3 + size_t(k)];
            if (contributors == 0)
                single = s;
            ++contributors;
            // Turns the sample to the same side as the sum so far, or two nearly equal rotations
            // of opposite sign would cancel out. For the first sample the dot product is 0 and the
            // sign stays positive.
            const float sign = (sum.Orientation[0] * s.Orientation[0] + sum.Orientation[1] * s.Orientation[1] +
                                sum.Orientation[2] * s.Orientation[2] + sum.Orientation[3] * s.Orientation[3]) < 0
                                   ? -1.0f
                                   : 1.0f;
            for (int k = 0; k < 3; ++k)
                sum.Position[k] += w * s.Position[k];
            for (int k = 0; k < 4; ++k)
                sum.Orientation[k] += sign * w * s.Orientation[k];
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    sum.ScaleShear[r][k] += w * s.ScaleShear[r][k];
            total += w;
        }
        if (contributors == 0) {
            out = rest;
            continue;
        }
        // A lone control at full weight is copied as sampled, which avoids rounding from scaling
        // and dividing. A weight of 2 gives the same result as 1.
        if (contributors == 1 && total >= 1.0f) {
            out = single;
            continue;
        }
        // A total below one is made up with the rest pose.
        if (total < 1.0f) {
            // A single control of weight 0.25 gives a quarter of its sample and three quarters of
            // the rest pose, so raising the weight from 0 to 1 fades it in smoothly.
            const float w = 1.0f - total;
            const float sign = (sum.Orientation[0] * rest.Orientation[0] + sum.Orientation[1] * rest.Orientation[1] +
                                sum.Orientation[2] * rest.Orientation[2] + sum.Orientation[3] * rest.Orientation[3]) < 0
                                   ? -1.0f
                                   : 1.0f;
            for (int k = 0; k < 3; ++k)
                sum.Position[k] += w * rest.Position[k];
            for (int k = 0; k < 4; ++k)
                sum.Orientation[k] += sign * w * rest.Orientation[k];
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    sum.ScaleShear[r][k] += w * rest.ScaleShear[r][k];
            total = 1.0f;
        }
        // Totals above one are scaled back: weights 1 and 3 count as 0.25 and 0.75.
        const float inv = 1.0f / total;
        for (int k = 0; k < 3; ++k)
            out.Position[k] = sum.Position[k] * inv;
        // Not multiplied by inv, because normalising removes the scale anyway.
        for (int k = 0; k < 4; ++k)
            out.Orientation[k] = sum.Orientation[k];
        NormalizeQuaternion(out.Orientation);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                out.ScaleShear[r][k] = sum.ScaleShear[r][k] * inv;
    }
}

// ---------------------------------------------------------------------------
// Controlled animations

bool GrannyFindTrackGroupForModel(const granny_animation* animation, const char* modelName, int32_t* trackGroupIndex)
{
    if (!animation)
        return false;
    // The first group with a matching name wins. On a miss, *trackGroupIndex is left as it was, so
    // callers have to check the result.
    for (size_t i = 0; i < animation->TrackGroups.size(); ++i)
        if (GrannyNamesMatch(animation->TrackGroups[i]->Name.c_str(), modelName ? modelName : "")) {
            if (trackGroupIndex)
                *trackGroupIndex = int32_t(i);
            return true;
        }
    return false;
}

granny_controlled_animation_builder* GrannyBeginControlledAnimation(float startTime, const granny_animation* animation)
{
    if (!animation)
        return nullptr;
    auto* builder = new granny_controlled_animation_builder;
    builder->StartTime = startTime;
    builder->Animation = animation;
    return builder;
}

void GrannySetTrackGroupTarget(granny_controlled_animation_builder* builder, int32_t trackGroupIndex,
                               granny_model_instance* instance)
{
    if (!builder)
        return;
    // Stored unchecked; GrannyEndControlledAnimation tests the index and the instance. A second
    // call replaces the first, as a builder drives one track group.
    builder->TrackGroupIndex = trackGroupIndex;
    builder->Instance = instance;
}

void GrannySetTrackGroupModelMask(granny_controlled_animation_builder* builder, int32_t, const granny_track_mask* mask)
{
    // The index is ignored, since the mask applies to the builder's one track group.
    if (builder)
        builder->Mask = mask;
}

void GrannySetTrackGroupBasisTransform(granny_controlled_animation_builder* builder, int32_t,
                                       const granny_model* fromModel, const granny_model* toModel)
{
    if (!builder)
        return;
    builder->FromModel = fromModel;
    builder->ToModel = toModel;
}

namespace {

const granny_bone* FindBone(const granny_model* model, const std::string& name)
{
    if (!model || !model->Skeleton)
        return nullptr;
    for (const granny_bone& bone : model->Skeleton->Bones)
        if (GrannyNamesMatch(bone.Name.c_str(), name.c_str()))
            return &bone;
    return nullptr;
}

}  // namespace

// Makes the control, attaches it to the instance and deletes the builder in either case, so the
// builder must not be used again. The result is null when the instance or its skeleton is missing
// or the track group index is out of range.
granny_control* GrannyEndControlledAnimation(granny_controlled_animation_builder* builder)
{
    if (!builder)
        return nullptr;
    granny_control* control = nullptr;
    const granny_animation* animation = builder->Animation;
    granny_model_instance* instance = builder->Instance;
    if (instance && instance->Model->Skeleton && builder->TrackGroupIndex >= 0 &&
        size_t(builder->TrackGroupIndex) < animation->TrackGroups.size()) {
        control = new granny_control;
        control->Instance = instance;
        control->Animation = animation;
        control->TrackGroup = animation->TrackGroups[size_t(builder->TrackGroupIndex)];
        // The local clock starts at 0 while Clock holds the start time: begun at 10, a model clock
        // of 10.25 gives 0.25. A model clock still at 9 gives -1, which a control with a loop
        // count shows as its first frame.
        control->Clock = builder->StartTime;
        const std::vector<granny_bone>& bones = instance->Model->Skeleton->Bones;
        control->TrackOfBone.assign(bones.size(), -1);
        // Names are matched here once, so that sampling can go by index. The first track with the
        // bone's name wins, and bones without one keep -1.
        for (size_t b = 0; b < bones.size(); ++b)
            for (size_t t = 0; t < control->TrackGroup->TransformTracks.size(); ++t)
                if (GrannyNamesMatch(control->TrackGroup->TransformTracks[t].Name.c_str(), bones[b].Name.c_str())) {
                    control->TrackOfBone[b] = int32_t(t);
                    break;
                }
        // The weights are copied, so later changes to the mask do not reach this control. The
        // resize gives missing bones weight 1, as the sampler indexes by bone without a check.
        if (builder->Mask) {
            control->MaskWeights = builder->Mask->BoneWeights;
            control->MaskWeights.resize(bones.size(), 1.0f);
        }
        // Without two different models the vector stays empty and the sampler skips the offsets.
        if (builder->FromModel && builder->ToModel && builder->FromModel != builder->ToModel) {
            control->PositionOffsets.assign(bones.size() * 3, 0.0f);
            for (size_t b = 0; b < bones.size(); ++b) {
                const granny_bone* from = FindBone(builder->FromModel, bones[b].Name);
                const granny_bone* to = FindBone(builder->ToModel, bones[b].Name);
                // A bone at 10 in the source model and 12 in the target gets +2 on that axis.
                // Bones missing from either model keep an offset of 0.
                if (from && to)
                    for (int k = 0; k < 3; ++k)
                        control->PositionOffsets[b * 3 + size_t(k)] =
                            to->LocalTransform.Position[k] - from->LocalTransform.Position[k];
            }
        }
        instance->Controls.push_back(control);
    }
    delete builder;
    return control;
}

void GrannyFreeControl(granny_control* control)
{
    if (!control)
        return;
    // Unlisting comes before the delete, or the next sampling or clock call would reach a freed
    // control.
    if (control->Instance) {
        auto& list = control->Instance->Controls;
        list.erase(std::remove(list.begin(), list.end(), control), list.end());
    }
    delete control;
}

// Leaves Clock alone, so the next GrannySetModelClock adds its step to the new value. Seeking
// therefore does not disturb later timing.
void GrannySetControlRawLocalClock(granny_control* control, float seconds) { control->LocalClock = seconds; }
float GrannyGetControlRawLocalClock(const granny_control* control) { return control->LocalClock; }
// Gives the wrapped time that sampling uses, in contrast to the raw clock above.
float GrannyGetControlLocalClock(const granny_control* control) { return SampleTime(control); }
void GrannySetControlActive(granny_control* control, bool active) { control->Active = active; }
bool GrannyGetControlActive(const granny_control* control) { return control->Active; }
// Negative counts become 0, which loops without end.
void GrannySetControlLoopCount(granny_control* control, int32_t loopCount) { control->LoopCount = std::max(loopCount, 0); }
int32_t GrannyGetControlLoopCount(const granny_control* control) { return control->LoopCount; }
void GrannySetControlSpeed(granny_control* control, float speed) { control->Speed = speed; }
float GrannyGetControlSpeed(const granny_control* control) { return control->Speed; }
// Weights are not limited to 1: the sampler divides by the total when it goes above one, and
// leaves the control out at 0 or less.
void GrannySetControlWeight(granny_control* control, float weight) { control->Weight = weight; }
float GrannyGetControlDuration(const granny_control* control) { return control->Animation->Duration; }

int32_t GrannyGetControlLoopIndex(const granny_control* control)
{
    const float duration = control->Animation->Duration;
    if (duration <= 0.0f || control->LocalClock <= 0.0f)
        return 0;
    // With duration 2 and 3 loops, clock 5 is in loop 2 and clock 7 would be in loop 3, which is
    // cut to 2, the last one. Endless looping has no cap.
    int32_t loop = int32_t(std::floor(control->LocalClock / duration));
    if (control->LoopCount > 0)
        loop = std::min(loop, control->LoopCount - 1);
    return loop;
}

float GrannyGetControlDurationLeft(const granny_control* control)
{
    constexpr float kNever = std::numeric_limits<float>::infinity();
    // Endless or stopped controls do not reach an end, and testing for speed 0 here also keeps it
    // out of the division.
    if (!control || control->LoopCount <= 0 || control->Speed == 0.0f)
        return kNever;
    const float end = control->Animation->Duration * float(control->LoopCount);
    // In seconds of the model clock, not of the animation: one loop of 2 at clock 0.5 and speed
    // 0.5 has 3 left. Played backwards at speed -1, the end is 0, so 0.5 is left. A clock already
    // past its end gives 0.
    const float left = control->Speed > 0.0f ? (end - control->LocalClock) / control->Speed
                                             : control->LocalClock / -control->Speed;
    return std::max(left, 0.0f);
}

bool GrannyControlIsComplete(const granny_control* control)
{
    if (!control || control->LoopCount <= 0)
        return false;
    const float end = control->Animation->Duration * float(control->LoopCount);
    // Backwards play is complete at 0, so a new control with negative speed counts as complete
    // until its raw clock is set forward.
    return control->Speed >= 0.0f ? control->LocalClock >= end : control->LocalClock <= 0.0f;
}

// ---------------------------------------------------------------------------
// Clocks, versions, log and camera

namespace {
bool s_ManualClock = false;
double s_ManualSeconds = 0.0;
granny_log_callback s_LogCallback = nullptr;
}  // namespace

void GrannyGetSystemSeconds(granny_system_clock* clock)
{
    if (!clock)
        return;
    // The manual clock replaces the real one for callers of this function. ScopedWorkTimer reads
    // steady_clock itself and keeps measuring real time.
    if (s_ManualClock) {
        clock->Seconds = s_ManualSeconds;
        return;
    }
    using namespace std::chrono;
    // steady_clock does not follow changes to the system time. Its zero point is arbitrary, so the
    // value is useful for differences, not as a date.
    clock->Seconds = duration<double>(steady_clock::now().time_since_epoch()).count();
}

float GrannyGetSecondsElapsed(const granny_system_clock* start, const granny_system_clock* end)
{
    // Subtracts as double and narrows afterwards. Near 100000 seconds a float moves in steps of
    // 1/128 second, so narrowing first would lose short intervals.
    return float(end->Seconds - start->Seconds);
}

void GrannyResetCounters() {}

bool GrannyVersionsMatch_(int32_t, int32_t, int32_t, int32_t) { return true; }

void GrannySetLogCallback(granny_log_callback callback, void*) { s_LogCallback = callback; }

void GrannyInitializeDefaultCamera(granny_camera* camera)
{
    if (camera)
        *camera = granny_camera();
}

namespace platform::granny {
// Switching in either direction puts the manual time back to 0, so advances made earlier are
// forgotten.
void UseManualClock(bool manual)
{
    s_ManualClock = manual;
    s_ManualSeconds = 0.0;
}
void AdvanceManualClock(double seconds) { s_ManualSeconds += seconds; }

namespace {
WorkCounters s_WorkCounters;
int64_t Nanoseconds()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

const WorkCounters& GetWorkCounters() { return s_WorkCounters; }
WorkCounters& MutableWorkCounters() { return s_WorkCounters; }

// Keeps a reference to the counter, which must outlive the timer.
ScopedWorkTimer::ScopedWorkTimer(double& counter) : m_Counter(counter), m_Start(Nanoseconds()) {}
// Adds to the counter rather than setting it, so calls accumulate: 2,500,000 nanoseconds add
// 0.0025 seconds.
ScopedWorkTimer::~ScopedWorkTimer() { m_Counter += double(Nanoseconds() - m_Start) * 1e-9; }
}  // namespace platform::granny
