/*
 * Plays a set of states and writes their blended curves into the targets its resolver finds. Play,
 * CrossFade and Blend only set flags, weights and fade rates; Update does the work. It erases
 * stopped queued copies, starts waiting ones, advances times and weights while collecting events,
 * samples, stops the states that ended, and only then hands the events to the receiver. That order
 * lets a clip's last pose be written before its state is reset, and keeps handlers, which may
 * remove states or destroy the animation, out of the loops over the states.
 */
#include "platform/runtime/animation/LegacyAnimation.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/runtime/core/LogFrontEnd.h"

namespace rt {

namespace {

// Copies queued from one source share this name ("Run - Queued Clone"), so a lookup by it gives
// the first that is not yet marked for erasing.
const char kQueuedSuffix[] = " - Queued Clone";

Quaternionf Scaled(const Quaternionf& q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }
Quaternionf Added(const Quaternionf& a, const Quaternionf& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

// Identity towards q by w, the short way, normalised.
Quaternionf PartOf(const Quaternionf& q, float w) {
    // q and -q are the same rotation; the one with w at or above 0 lies nearer to identity, which
    // gives the short way.
    Quaternionf d = q.w < 0.0f ? Scaled(q, -1.0f) : q;
    return Normalize(Added(Scaled(Quaternionf::identity(), 1.0f - w), Scaled(d, w)));
}

// How long until a playing state ends on its own (infinite when it never does).
float TimeLeft(const AnimationState& s) {
    float left = INFINITY;
    // Looping, ping-pong and ClampForever states and those at speed 0 stay infinite, so a copy
    // queued behind one waits until it is stopped or faded out.
    if (s.GetEffectiveWrapMode() == kWrapOnce && s.GetSpeed() != 0.0f) {
        // Length 2 at time 0.5 and speed 2 leaves 0.75 seconds; running backwards from 1.5 at
        // speed -0.5 leaves 3.
        left = s.GetSpeed() > 0.0f ? (s.GetLength() - s.GetTime()) / s.GetSpeed() : s.GetTime() / -s.GetSpeed();
        left = std::max(0.0f, left);
    }
    return left;
}

}  // namespace

LegacyAnimation::LegacyAnimation() : m_Alive(std::make_shared<bool>(true)) {}

// Update holds its own reference to this flag, so it can still read it after an event handler has
// destroyed the animation.
LegacyAnimation::~LegacyAnimation() { *m_Alive = false; }

AnimationState* LegacyAnimation::AddState(const std::string& name, std::shared_ptr<AnimationClip> clip) {
    // Each state is its own heap object, so pointers to it stay good when the vector grows.
    m_States.emplace_back(new AnimationState(this, name, std::move(clip)));
    return m_States.back().get();
}

void LegacyAnimation::AddClip(const std::shared_ptr<AnimationClip>& clip, const std::string& name) {
    if (!clip) return;
    // A clip added under another name is cloned, and the entry keeps the original's address as its
    // source, so that the original still finds the clone in GetStateByClip and RemoveClip.
    std::shared_ptr<AnimationClip> use = clip->GetName() == name ? clip : clip->Clone(name);
    if (AnimationState* existing = GetState(name)) {
        // The state stays, with its time, weight and settings, and only its clip is swapped. The
        // entry is matched through the old clip, so this has to come before the state gets the new
        // one.
        for (ClipEntry& e : m_Clips)
            if (e.clip == existing->m_Clip) e = {use, clip.get()};
        existing->m_Clip = use;
        return;
    }
    m_Clips.push_back({use, clip.get()});
    AddState(name, use);
}

void LegacyAnimation::AddClip(const std::shared_ptr<AnimationClip>& clip, const std::string& name, int firstFrame,
                              int lastFrame, bool addLoopFrame) {
    if (!clip) return;
    std::shared_ptr<AnimationClip> part = clip->CopyFrames(name, firstFrame, lastFrame, addLoopFrame);
    AddClip(part, name);
    // AddClip has noted the cut-out part as its own source; the whole clip is put there instead,
    // so that it can be looked up and removed by the clip it was cut from.
    for (ClipEntry& e : m_Clips)
        if (e.clip == part) e.source = clip.get();
}

void LegacyAnimation::AddClipsOf(const LegacyAnimation& other) {
    for (const ClipEntry& e : other.m_Clips) {
        // A name already in use here keeps its own state. The other clips are shared with the
        // other animation, not copied, but get new states.
        if (GetState(e.clip->GetName())) continue;
        m_Clips.push_back(e);
        AddState(e.clip->GetName(), e.clip);
    }
}

void LegacyAnimation::RemoveClip(const AnimationClip* clip) {
    if (!clip) return;
    std::vector<const AnimationClip*> gone;
    for (auto it = m_Clips.begin(); it != m_Clips.end();) {
        if (it->clip.get() == clip || it->source == clip) {
            gone.push_back(it->clip.get());
            it = m_Clips.erase(it);
        } else {
            ++it;
        }
    }
    // The clip itself is listed too, so states that play it go even when no entry names it. Queued
    // copies hold the same clip pointer as their source and go by the same test.
    gone.push_back(clip);
    m_States.erase(std::remove_if(m_States.begin(), m_States.end(),
                                  [&](const std::unique_ptr<AnimationState>& s) {
                                      return std::find(gone.begin(), gone.end(), s->GetClip()) != gone.end();
                                  }),
                   m_States.end());
}

void LegacyAnimation::RemoveClip(const std::string& name) {
    AnimationState* state = GetState(name);
    // A queued copy has no clip entry of its own: the clip belongs to the source's entry, which
    // must not be erased through the copy's name.
    if (!state || state->m_QueuedClone) return;
    const AnimationClip* clip = state->GetClip();
    m_Clips.erase(std::remove_if(m_Clips.begin(), m_Clips.end(), [&](const ClipEntry& e) { return e.clip.get() == clip; }),
                  m_Clips.end());
    // The state and its queued copies.
    m_States.erase(std::remove_if(m_States.begin(), m_States.end(),
                                  [&](const std::unique_ptr<AnimationState>& s) {
                                      return s.get() == state || (s->m_QueuedClone && s->m_QueuedFrom == name);
                                  }),
                   m_States.end());
}

AnimationState* LegacyAnimation::GetState(const std::string& name) const {
    for (const auto& s : m_States)
        if (!s->m_Doomed && s->GetName() == name) return s.get();
    return nullptr;
}

AnimationState* LegacyAnimation::GetStateByClip(const AnimationClip* clip) const {
    if (!clip) return nullptr;
    // A state that plays this very clip comes first; only then is one looked for whose clip was
    // cloned or cut from it.
    for (const auto& s : m_States)
        if (!s->m_QueuedClone && !s->m_Doomed && s->GetClip() == clip) return s.get();
    for (const ClipEntry& e : m_Clips) {
        if (e.source != clip) continue;
        for (const auto& s : m_States)
            if (!s->m_QueuedClone && !s->m_Doomed && s->GetClip() == e.clip.get()) return s.get();
    }
    return nullptr;
}

std::shared_ptr<AnimationClip> LegacyAnimation::GetClipAtIndex(int index) const {
    return index >= 0 && index < GetClipCount() ? m_Clips[index].clip : nullptr;
}

AnimationState* LegacyAnimation::GetStateAtIndex(int index) const {
    // Queued copies sit in the same list, so an index can mean another state once something before
    // it has been erased.
    return index >= 0 && index < GetStateCount() ? m_States[index].get() : nullptr;
}

int LegacyAnimation::IndexOfState(const AnimationState* state) const {
    // Only addresses are compared and nothing is read through the pointer, so Update can ask about
    // a state that a handler has removed.
    for (size_t i = 0; i < m_States.size(); ++i)
        if (m_States[i].get() == state) return static_cast<int>(i);
    return -1;
}

bool LegacyAnimation::IsSyncedLayer(int layer) const {
    return std::binary_search(m_SyncedLayers.begin(), m_SyncedLayers.end(), layer);
}

void LegacyAnimation::SyncLayer(int layer) {
    // The list is kept sorted and without duplicates, which the binary search in IsSyncedLayer
    // needs.
    auto it = std::lower_bound(m_SyncedLayers.begin(), m_SyncedLayers.end(), layer);
    if (it == m_SyncedLayers.end() || *it != layer) m_SyncedLayers.insert(it, layer);
}

void LegacyAnimation::TakeLayerPhase(AnimationState& state) {
    // Gives a newly enabled state the phase of the heaviest other playing state in its
    // synchronised layer; at equal weights the earlier one leads. Without a leader its time stays
    // as it was.
    if (!IsSyncedLayer(state.m_Layer) || !(state.GetLength() > 0.0f)) return;
    const AnimationState* lead = nullptr;
    for (const auto& s : m_States)
        if (s.get() != &state && s->m_Enabled && s->m_Layer == state.m_Layer && s->GetLength() > 0.0f &&
            (!lead || s->m_Weight > lead->m_Weight))
            lead = s.get();
    // A leader at 0.5 of 2 seconds puts a state of length 1 at 0.25. The leader's wrapped time is
    // used, so loops it has completed are not carried over.
    if (lead) state.m_Time = lead->GetLocalTime() / lead->GetLength() * state.GetLength();
}

void LegacyAnimation::StopOthers(const AnimationState& keep, PlayMode mode) {
    // A copy waiting in the queue is not enabled yet, so playing something else leaves it waiting.
    for (const auto& s : m_States)
        if (s.get() != &keep && s->m_Enabled && (mode == kStopAll || s->m_Layer == keep.m_Layer)) s->Stop();
}

void LegacyAnimation::FadeOutOthers(const AnimationState& keep, float fadeLength, PlayMode mode) {
    // Each state's rate comes from its own weight, so all of them reach 0 together after
    // fadeLength, whatever weight they start from. A state already at 0 stops at once.
    for (const auto& s : m_States)
        if (s.get() != &keep && s->m_Enabled && (mode == kStopAll || s->m_Layer == keep.m_Layer))
            s->FadeTo(0.0f, fadeLength, true);
}

bool LegacyAnimation::PlayDefaultAnimation(PlayMode mode) {
    if (!m_DefaultClip) return false;
    AnimationState* state = nullptr;
    for (const auto& s : m_States)
        if (!s->m_QueuedClone && !s->m_Doomed && s->GetClip() == m_DefaultClip.get()) state = s.get();
    // When no state plays the default clip itself, one with its name is taken, and failing that
    // the clip is added now.
    if (!state) state = GetState(m_DefaultClip->GetName());
    if (!state) {
        AddClip(m_DefaultClip, m_DefaultClip->GetName());
        state = GetState(m_DefaultClip->GetName());
    }
    return state && Play(*state, mode);
}

bool LegacyAnimation::Play(const std::string& name, PlayMode mode) {
    AnimationState* state = GetState(name);
    if (!state) {
        LogMessage(kLogWarning, "Animation: no state named '%s' to play", name.c_str());
        return false;
    }
    return Play(*state, mode);
}

bool LegacyAnimation::PlayAtIndex(int index, PlayMode mode) {
    AnimationState* state = GetStateAtIndex(index);
    return state && Play(*state, mode);
}

bool LegacyAnimation::Play(AnimationState& state, PlayMode mode) {
    // Turns away a state that is not in this animation and a queued copy already marked for
    // erasing.
    if (IndexOfState(&state) < 0 || state.m_Doomed) return false;
    StopOthers(state, mode);
    state.m_WaitingInQueue = false;
    // A state that is already playing goes on from its present time; Play does not restart it.
    if (!state.m_Enabled) {
        state.m_Enabled = true;
        state.m_EventsFromStart = true;
        TakeLayerPhase(state);
    }
    state.m_Weight = 1.0f;
    // A fade still running would move the weight away from 1 again, and a fade-out would end by
    // stopping the state.
    state.m_Fading = false;
    return true;
}

bool LegacyAnimation::CrossFade(const std::string& name, float fadeLength, PlayMode mode) {
    AnimationState* state = GetState(name);
    return state && CrossFade(*state, fadeLength, mode);
}

bool LegacyAnimation::CrossFadeAtIndex(int index, float fadeLength, PlayMode mode) {
    AnimationState* state = GetStateAtIndex(index);
    return state && CrossFade(*state, fadeLength, mode);
}

bool LegacyAnimation::CrossFade(AnimationState& state, float fadeLength, PlayMode mode) {
    if (IndexOfState(&state) < 0 || state.m_Doomed) return false;
    // Without a positive length there is nothing to fade, so the others stop at once and this
    // state takes full weight.
    if (!(fadeLength > 0.0f)) return Play(state, mode);
    FadeOutOthers(state, fadeLength, mode);
    state.m_WaitingInQueue = false;
    if (!state.m_Enabled) {
        state.m_Enabled = true;
        // A disabled state may still hold an old weight, so it starts from 0. One already playing
        // keeps its weight and fades on from there without a jump.
        state.m_Weight = 0.0f;
        state.m_EventsFromStart = true;
        TakeLayerPhase(state);
    }
    // Passing false also clears the stop flag of an earlier fade-out, so a state called back
    // halfway is not stopped.
    state.FadeTo(1.0f, fadeLength, false);
    return true;
}

bool LegacyAnimation::Blend(const std::string& name, float targetWeight, float fadeLength) {
    AnimationState* state = GetState(name);
    return state && Blend(*state, targetWeight, fadeLength);
}

bool LegacyAnimation::Blend(AnimationState& state, float targetWeight, float fadeLength) {
    if (IndexOfState(&state) < 0 || state.m_Doomed) return false;
    if (!state.m_Enabled) {
        state.m_Enabled = true;
        state.m_Weight = 0.0f;
        state.m_EventsFromStart = true;
        TakeLayerPhase(state);
    }
    // Other states are left alone, and a blend to 0 does not stop this one: it stays enabled and
    // its time runs on without adding to the pose.
    state.FadeTo(targetWeight, fadeLength, false);
    return true;
}

AnimationState* LegacyAnimation::CrossFadeQueued(const std::string& name, float fadeLength, QueueMode queue,
                                                 PlayMode mode) {
    AnimationState* source = GetState(name);
    if (!source) return nullptr;
    AnimationState* copy = AddState(name + kQueuedSuffix, source->m_Clip);
    // The settings are taken now, so later changes to the source do not reach the copy. Its time
    // and weight start at 0.
    copy->m_WrapMode = source->m_WrapMode;
    copy->m_Speed = source->m_Speed;
    copy->m_Layer = source->m_Layer;
    copy->m_BlendMode = source->m_BlendMode;
    copy->m_Mixing = source->m_Mixing;
    copy->m_QueuedClone = true;
    copy->m_QueuedFrom = name;
    if (queue == kPlayNow) {
        CrossFade(*copy, fadeLength, mode);
        return copy;
    }
    copy->m_WaitingInQueue = true;
    copy->m_QueueFade = fadeLength;
    copy->m_QueuePlayMode = mode;
    // If nothing stands in the way the copy starts right here instead of at the next Update.
    StartQueued();
    return copy;
}

AnimationState* LegacyAnimation::PlayQueued(const std::string& name, QueueMode queue, PlayMode mode) {
    return CrossFadeQueued(name, 0.0f, queue, mode);
}

void LegacyAnimation::StartQueued() {
    for (size_t i = 0; i < m_States.size(); ++i) {
        AnimationState& q = *m_States[i];
        if (!q.m_WaitingInQueue) continue;
        // With kStopAll the copy waits for the states of every layer, otherwise only for those of
        // its own.
        const bool all = q.m_QueuePlayMode == kStopAll;
        bool ready = true;
        for (size_t j = 0; j < m_States.size() && ready; ++j) {
            const AnimationState& s = *m_States[j];
            if (j == i || !(all || s.m_Layer == q.m_Layer)) continue;
            // An earlier copy still waiting goes first.
            if (s.m_WaitingInQueue && j < i) ready = false;
            if (!s.m_Enabled) continue;
            float left = TimeLeft(s);
            // A state fading out to a stop is gone when its weight is: weight 0.5 at a rate of 2
            // leaves 0.25 seconds, even if its clip would run longer.
            if (s.m_Fading && s.m_StopWhenFaded && s.m_FadeTarget <= 0.0f && s.m_FadeRate > 0.0f)
                left = std::min(left, s.m_Weight / s.m_FadeRate);
            // The copy starts early enough for its fade to overlap the end of what plays before
            // it: with a fade of 0.3, a state with 0.25 seconds left lets it start and one with
            // 0.5 does not. The small margin absorbs rounding.
            if (left > q.m_QueueFade + 1e-6f) ready = false;
        }
        if (!ready) continue;
        q.m_WaitingInQueue = false;
        // This enables the copy, so copies looked at later in the same pass already count it as
        // playing and queue behind it.
        CrossFade(q, q.m_QueueFade, static_cast<PlayMode>(q.m_QueuePlayMode));
    }
}

void LegacyAnimation::Stop() {
    for (const auto& s : m_States) s->Stop();
}

void LegacyAnimation::Stop(const std::string& name) {
    if (AnimationState* s = GetState(name)) s->Stop();
}

void LegacyAnimation::Stop(AnimationState& state) {
    if (IndexOfState(&state) >= 0) state.Stop();
}

void LegacyAnimation::Rewind() {
    // Rewinding does not stop a state. SetTime also counts the new time as a start, so an event at
    // 0 can fire again on the next step.
    for (const auto& s : m_States) s->SetTime(0.0f);
}

void LegacyAnimation::Rewind(const std::string& name) {
    if (AnimationState* s = GetState(name)) s->SetTime(0.0f);
}

bool LegacyAnimation::IsPlaying() const {
    for (const auto& s : m_States)
        if (s->m_Enabled) return true;
    return false;
}

bool LegacyAnimation::IsPlaying(const std::string& name) const {
    // A playing queued copy also counts under its source's name; one still waiting is not enabled
    // and does not count.
    for (const auto& s : m_States)
        if (s->m_Enabled && !s->m_Doomed && (s->m_Name == name || (s->m_QueuedClone && s->m_QueuedFrom == name)))
            return true;
    return false;
}

void LegacyAnimation::CollectEvents(AnimationState& s, float from, float to, std::vector<FiredEvent>& out) {
    const AnimationClip* clip = s.GetClip();
    if (!clip || clip->GetEvents().empty()) return;
    const float length = s.GetLength();
    const WrapMode wrap = s.GetEffectiveWrapMode();
    // Works in unwrapped time, where an event of a cycling state recurs once per period. With
    // length 2 and an event at 0.5, a looping step from 1.9 to 2.6 meets it at 2.5, in cycle 1.
    const bool forward = to >= from;
    float lo = std::min(from, to), hi = std::max(from, to);
    float period = INFINITY;
    if (length > 0.0f && wrap == kWrapLoop) period = length;
    if (length > 0.0f && wrap == kWrapPingPong) period = 2.0f * length;
    // One cycle of events at most per step.
    if (std::isfinite(period) && hi - lo > period) {
        // Going forward from 0 to 7 with a period of 2, only the stretch from 5 to 7 is looked at.
        if (forward) lo = hi - period;
        else hi = lo + period;
    }
    const bool inclusive = s.m_EventsFromStart;
    // The start counts once, when the state starts there; in a cycling state the clip's end
    // at that instant belongs to the cycle before (its start, going backwards).
    auto inRange = [&](float u, float local) {
        const bool startsHere = inclusive && !(std::isfinite(period) && local == (forward ? length : 0.0f));
        // A step leaves out its start and takes in its end, so an event on the border of two steps
        // fires in the first only. A step of no length can fire just the events at a fresh start.
        if (forward) return (u > lo && u <= hi) || (startsHere && u == lo);
        return (u >= lo && u < hi) || (startsHere && u == hi);
    };
    // Each pass: where in unwrapped time, in which cycle, which event.
    struct Hit {
        float at;
        float cycle;
        const AnimationEvent* event;
    };
    std::vector<Hit> hits;
    for (const AnimationEvent& e : clip->GetEvents()) {
        const float local = e.time - clip->GetStartTime();
        if (!std::isfinite(period)) {
            if (inRange(local, local)) hits.push_back({local, 0.0f, &e});
            continue;
        }
        // Starts a whole period below lo, because an event at the end of a loop lies a full period
        // after the start of its cycle.
        const float k0 = std::floor((lo - period) / period), k1 = std::ceil(hi / period);
        for (float k = k0; k <= k1; k += 1.0f) {
            if (inRange(local + k * period, local)) hits.push_back({local + k * period, k, &e});
            // Ping-pong passes every time twice a period: going and coming back.
            const float back = 2.0f * length - local + k * period;
            if (wrap == kWrapPingPong && local != 0.0f && local != length && inRange(back, local))
                hits.push_back({back, k, &e});
        }
    }
    // In the order time passes them; at one instant the end of a cycle before the next one's start.
    std::stable_sort(hits.begin(), hits.end(), [forward](const Hit& a, const Hit& b) {
        if (a.at != b.at) return forward ? a.at < b.at : a.at > b.at;
        return forward ? a.cycle < b.cycle : a.cycle > b.cycle;
    });
    for (const Hit& h : hits) {
        // The event is copied: the clip's own stays unchanged, and the list remains good if a
        // handler removes the clip.
        FiredEvent f{*h.event, &s};
        f.event.animationState = &s;
        out.push_back(f);
    }
}

void LegacyAnimation::Advance(float dt, std::vector<AnimationState*>& ending, std::vector<FiredEvent>& events) {
    // A synchronised layer moves at the weighted mean of its states' normalised speeds.
    std::map<int, float> layerSpeed;
    for (int layer : m_SyncedLayers) {
        float w = 0.0f, ns = 0.0f;
        for (const auto& s : m_States)
            if (s->m_Enabled && s->m_Layer == layer && s->m_Weight > 0.0f && s->GetLength() > 0.0f) {
                w += s->m_Weight;
                ns += s->m_Weight * s->GetNormalizedSpeed();
            }
        // Weight 0.75 at 1 cycle per second and weight 0.25 at 0.5 give 0.875 cycles per second
        // for both, so clips of different lengths stay in phase. It is worked out before the loop
        // below changes the weights.
        if (w > 0.0f) layerSpeed[layer] = ns / w;
    }
    for (const auto& ptr : m_States) {
        AnimationState& s = *ptr;
        if (!s.m_Enabled) continue;
        // Noted before the fade moves the weight, so the step that brings it to 0 still fires its
        // events.
        const bool weighted = s.m_Weight > 0.0f;
        bool fadedOut = false;
        if (s.m_Fading) {
            const float step = s.m_FadeRate * dt;
            s.m_FadeTimeLeft -= dt;
            // Done after the fade's length, whatever rounding left of the weight's way.
            if (s.m_FadeTimeLeft <= 1e-5f || std::fabs(s.m_FadeTarget - s.m_Weight) <= step) {
                // Landing exactly on the target keeps a fade-out from leaving a tiny weight that
                // would fail the test for 0 below.
                s.m_Weight = s.m_FadeTarget;
                s.m_Fading = false;
                fadedOut = s.m_StopWhenFaded && s.m_Weight <= 0.0f;
            } else {
                s.m_Weight += s.m_FadeTarget > s.m_Weight ? step : -step;
            }
        }
        const float from = s.m_Time;
        auto synced = layerSpeed.find(s.m_Layer);
        if (synced != layerSpeed.end() && s.GetLength() > 0.0f)
            s.m_Time += synced->second * s.GetLength() * dt;
        else
            s.m_Time += s.m_Speed * dt;
        if (weighted || s.m_Weight > 0.0f) CollectEvents(s, from, s.m_Time, events);
        // Cleared even when the weight kept events from being collected, so the start counts for
        // one step only.
        s.m_EventsFromStart = false;
        // Only Once ends by time; ClampForever stays enabled and holds its end. A state of length
        // 0 playing forwards ends on its first step.
        const bool ended = s.GetEffectiveWrapMode() == kWrapOnce &&
                           ((s.m_Speed >= 0.0f && s.m_Time >= s.GetLength()) || (s.m_Speed < 0.0f && s.m_Time <= 0.0f));
        // Not stopped here, since Stop sets the time to 0 and SampleStates has yet to write the
        // clip's last pose.
        if (ended || fadedOut) ending.push_back(&s);
    }
}

void LegacyAnimation::SampleStates() {
    struct Contribution {
        const AnimationState* state;
        // The values at the present time; ref holds those at the clip's first frame, filled for
        // additive states only, and mask has a bit for each component that has a curve.
        float v[4];
        float ref[4];
        unsigned mask;
    };
    struct Channel {
        std::string path;
        AnimationChannel channel;
        std::string attribute;
        std::vector<Contribution> parts;
    };
    std::vector<Channel> channels;
    std::map<std::string, size_t> index;
    for (const auto& ptr : m_States) {
        const AnimationState& s = *ptr;
        if (!s.m_Enabled || !(s.m_Weight > 0.0f) || !s.GetClip()) continue;
        const AnimationClip& clip = *s.GetClip();
        const float t = clip.GetStartTime() + s.GetLocalTime();
        const bool additive = s.m_BlendMode == kBlendModeAdditive;
        for (const AnimationClipCurve& c : clip.GetCurves()) {
            if (!s.AnimatesPath(c.path)) continue;
            // All components of one transform channel share a key and meet in one entry, while
            // float curves are told apart by their attribute as well.
            const std::string key = c.path + '\n' + static_cast<char>('0' + static_cast<int>(c.channel)) +
                                    (c.channel == AnimationChannel::Float ? c.attribute : std::string());
            auto found = index.find(key);
            if (found == index.end()) {
                found = index.emplace(key, channels.size()).first;
                channels.push_back({c.path, c.channel, c.attribute, {}});
            }
            Channel& ch = channels[found->second];
            // States are walked one after another, so if this one already has a part in the
            // channel it is the last.
            if (ch.parts.empty() || ch.parts.back().state != &s) ch.parts.push_back({&s, {}, {}, 0});
            Contribution& part = ch.parts.back();
            part.v[c.component] = c.curve.Evaluate(t);
            if (additive) part.ref[c.component] = c.curve.Evaluate(clip.GetStartTime());
            part.mask |= 1u << c.component;
        }
    }
    if (!m_Resolver) return;

    std::map<std::string, AnimationTarget*> targets;
    for (Channel& ch : channels) {
        auto t = targets.find(ch.path);
        // Each path is resolved once per sample, and a null answer is remembered too.
        if (t == targets.end()) t = targets.emplace(ch.path, m_Resolver->ResolveAnimationTarget(ch.path)).first;
        AnimationTarget* target = t->second;
        if (!target) continue;

        float current[4] = {0, 0, 0, 0};
        int components = 3;
        switch (ch.channel) {
            case AnimationChannel::Position: {
                const Vector3f p = target->GetLocalPosition();
                current[0] = p.x, current[1] = p.y, current[2] = p.z;
                break;
            }
            case AnimationChannel::Scale: {
                const Vector3f p = target->GetLocalScale();
                current[0] = p.x, current[1] = p.y, current[2] = p.z;
                break;
            }
            case AnimationChannel::Rotation: {
                const Quaternionf q = target->GetLocalRotation();
                current[0] = q.x, current[1] = q.y, current[2] = q.z, current[3] = q.w;
                components = 4;
                break;
            }
            case AnimationChannel::Float:
                if (!target->GetFloat(ch.attribute, &current[0])) continue;
                components = 1;
                break;
        }
        // A component without a curve takes the target's present value. Its additive change is
        // then 0, as v and ref are equal.
        for (Contribution& part : ch.parts)
            for (int i = 0; i < components; ++i)
                if (!(part.mask & (1u << i))) part.v[i] = part.ref[i] = current[i];

        // Blended states, higher layers first.
        std::vector<const Contribution*> blended;
        for (const Contribution& part : ch.parts)
            if (part.state->m_BlendMode == kBlendModeBlend) blended.push_back(&part);
        std::stable_sort(blended.begin(), blended.end(), [](const Contribution* a, const Contribution* b) {
            return a->state->m_Layer > b->state->m_Layer;
        });
        float sum[4] = {0, 0, 0, 0};
        float total = 0.0f, remaining = 1.0f;
        const float* hemisphere = nullptr;
        // Higher layers take their share first. Once nothing remains, the layers below no longer
        // affect this channel.
        for (size_t i = 0; i < blended.size() && remaining > 1e-6f;) {
            size_t j = i;
            float layerWeight = 0.0f;
            while (j < blended.size() && blended[j]->state->m_Layer == blended[i]->state->m_Layer)
                layerWeight += blended[j++]->state->m_Weight;
            // A layer of weight 0.75 leaves 0.25, so a lower layer of weight 1 is scaled to 0.25.
            // States of weight 1 and 0.5 in the top layer share it as 2/3 and 1/3.
            const float scale = layerWeight > remaining ? remaining / layerWeight : 1.0f;
            for (size_t k = i; k < j; ++k) {
                const float w = blended[k]->state->m_Weight * scale;
                float sign = 1.0f;
                if (ch.channel == AnimationChannel::Rotation) {
                    if (!hemisphere) hemisphere = blended[k]->v;
                    float d = 0.0f;
                    for (int c = 0; c < 4; ++c) d += hemisphere[c] * blended[k]->v[c];
                    // q and -q are the same rotation, but added with opposite signs they would
                    // cancel. Each one is turned to the side of the first before summing.
                    if (d < 0.0f) sign = -1.0f;
                }
                for (int c = 0; c < components; ++c) sum[c] += w * sign * blended[k]->v[c];
                total += w;
            }
            remaining -= layerWeight * scale;
            i = j;
        }
        float result[4];
        // Dividing by the total means weights below 1 do not mix in the target's old value: a lone
        // state of weight 0.3 and value 10 still gives 10.
        for (int c = 0; c < 4; ++c) result[c] = total > 0.0f ? sum[c] / total : current[c];
        bool wrote = total > 0.0f;
        Quaternionf rotation = Normalize(Quaternionf(result[0], result[1], result[2], result[3]));

        // Additive states on top: their change since the clip's first frame.
        for (const Contribution& part : ch.parts) {
            if (part.state->m_BlendMode != kBlendModeAdditive) continue;
            const float w = part.state->m_Weight;
            if (ch.channel == AnimationChannel::Rotation) {
                const Quaternionf v(part.v[0], part.v[1], part.v[2], part.v[3]);
                const Quaternionf ref(part.ref[0], part.ref[1], part.ref[2], part.ref[3]);
                // The turn since the first frame is applied on the right, so it acts in the axes
                // of the pose blended so far.
                rotation = Normalize(rotation * PartOf(Inverse(Normalize(ref)) * Normalize(v), w));
            } else {
                // A value of 3 over a first frame of 1 at weight 0.5 adds 1.
                for (int c = 0; c < components; ++c) result[c] += w * (part.v[c] - part.ref[c]);
            }
            wrote = true;
        }
        if (!wrote) continue;
        switch (ch.channel) {
            case AnimationChannel::Position: target->SetLocalPosition({result[0], result[1], result[2]}); break;
            case AnimationChannel::Scale: target->SetLocalScale({result[0], result[1], result[2]}); break;
            case AnimationChannel::Rotation: target->SetLocalRotation(rotation); break;
            case AnimationChannel::Float: target->SetFloat(ch.attribute, result[0]); break;
        }
    }
}

void LegacyAnimation::Sample() { SampleStates(); }

void LegacyAnimation::Purge() {
    // Erases the queued copies that Stop has marked. Update calls it at its start and end, outside
    // the loops that still use pointers to the states.
    m_States.erase(std::remove_if(m_States.begin(), m_States.end(),
                                  [](const std::unique_ptr<AnimationState>& s) { return s->m_Doomed; }),
                   m_States.end());
}

void LegacyAnimation::Update(float deltaTime) {
    // A negative, NaN or infinite step counts as 0: no time passes, but the pose is still sampled.
    if (!(deltaTime >= 0.0f) || !std::isfinite(deltaTime)) deltaTime = 0.0f;
    Purge();
    // Lets copies whose way has become free since the last step advance and be sampled in this
    // one.
    StartQueued();
    std::vector<AnimationState*> ending;
    std::vector<FiredEvent> events;
    Advance(deltaTime, ending, events);
    SampleStates();
    for (AnimationState* s : ending) s->Stop();
    // Copies that ended make room for the next in their queue.
    StartQueued();
    // Handlers run after sampling and stopping, so they see the new pose, and a state that ended
    // in this step already has its time back at 0.
    if (m_Receiver) {
        std::shared_ptr<bool> alive = m_Alive;
        for (FiredEvent& f : events) {
            // A handler may have removed the state, or destroyed the animation.
            if (!m_Receiver) break;
            if (IndexOfState(f.state) < 0) continue;
            m_Receiver->FireAnimationEvent(f.event);
            // Tested before any member is touched again; the loop's next look at m_Receiver and
            // the Purge below would read a destroyed object.
            if (!*alive) return;
        }
    }
    Purge();
}

}  // namespace rt
