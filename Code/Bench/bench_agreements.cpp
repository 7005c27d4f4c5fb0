// Agreement expiry benchmark: the per-update ExpireAgreements pass over 1,000
// pending agreements between 16 houses (every one still valid, none due), beside
// a plain scan of the same expiry ticks in a std::vector (the floor). Prints the
// best of several rounds of each, per pass, and the ratio (goal: within 3x);
// then the pass when a relation was written before it, so that every agreement
// is checked again.
//
//   bench_agreements [passes [rounds]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "houses/cAgreementSystem.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "shell/util_Game.h"

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int32_t kHouses = 16;
constexpr int32_t kAgreements = 1000;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }
}  // namespace

int main(int argc, char** argv)
{
    const long passes = argc > 1 ? std::max(1L, std::atol(argv[1])) : 20000L;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    for (int32_t h = 0; h < kHouses; ++h)
        gGame.m_PlayerList.Add();
    GetPoliticalRelationships().Reset();
    gGame.m_Clock.m_iTickCount = 1000;

    // Alliance offers and trade items, as a long game piles them up, expiring
    // well after the ticks the benchmark runs at.
    cAgreementSystem system;
    std::vector<int32_t> expiries;
    static constexpr int32_t kTypes[] = {AGREEMENT_OFFER_ALLIANCE, AGREEMENT_TRADE_BREAK_ALLIANCE,
                                         AGREEMENT_TRADE_DECLARE_WAR, AGREEMENT_TRADE_CEASE_AGGRESSION,
                                         AGREEMENT_TRADE_REQUEST};
    for (int32_t i = 0; i < kAgreements; ++i)
    {
        const int32_t from = i % kHouses, to = (from + 1 + i / kHouses % (kHouses - 1)) % kHouses;
        auto p = std::make_unique<cAgreement>(kTypes[i % 5], from, to, 600.0f + float(i), -1, -1, -1);
        p->m_iID = i;
        expiries.push_back(p->m_iExpiryTick);
        system.AddAgreement(std::move(p));
    }

    double best = 1e9, floor = 1e9, changed = 1e9;
    long check = 0;
    for (int r = 0; r < rounds; ++r)
    {
        Clock::time_point t0 = Clock::now();
        for (long i = 0; i < passes; ++i)
        {
            system.ExpireAgreements();
            check += long(system.GetAgreements().size());
        }
        best = std::min(best, Seconds(t0) / double(passes));
        t0 = Clock::now();
        for (long i = 0; i < passes; ++i)
        {
            // The floor: the expiry ticks alone, counted as due or not.
            const uint32_t now = uint32_t(gGame.m_Clock.m_iTickCount) + uint32_t(i & 1);
            long due = 0;
            for (int32_t e : expiries)
                due += e > 0 && uint32_t(e) < now;
            check += long(expiries.size()) - due;
        }
        floor = std::min(floor, Seconds(t0) / double(passes));
        t0 = Clock::now();
        for (long i = 0; i < passes; ++i)
        {
            GetPoliticalRelationships().ClientSetRelation(14, 15, cPoliticalRelationships::RELATION_PEACE);
            system.ExpireAgreements();
            check += long(system.GetAgreements().size());
        }
        changed = std::min(changed, Seconds(t0) / double(passes));
    }
    std::printf("ExpireAgreements, %zu pending: %.3f us per pass, plain vector scan %.3f us, ratio %.2f (check %ld)\n",
                system.GetAgreements().size(), best * 1e6, floor * 1e6, best / floor, check);
    std::printf("ExpireAgreements after a relation change: %.3f us per pass, ratio %.2f\n", changed * 1e6,
                changed / floor);
    gGame.m_PlayerList.Clear();
    return system.GetAgreements().size() == size_t(kAgreements) ? 0 : 1;
}
