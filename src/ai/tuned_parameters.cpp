// The tuned level's table. Made by the (1+1) evolution strategy of
// tools/tune_opponents.cpp, from the classic constants:
//
//   cmake --build --preset default --target tune_opponents
//   build/tune_opponents --iterations=400 --games=1200 --duel-games=1200
//     --seed=1 --check-seed=1000 --jobs=10   (one line)
//
// Each candidate was scored by 1,200 nine-country games and 1,200
// two-country games on the tournament seed 1, one country playing the
// candidate against classic countries with random starting strategies, its
// seat moved on every game; the score is the mean of the two win shares
// (4 min 35 s on 10 cores). The search seed is 1. The table scores 95.8 %
// on those games; on the games of seed 1000, which the search never saw,
// 94.3 % (the classic constants in the same seat: 30.8 %, the mean of a fair
// 11 % and 50 %). Every value is within the ranges of game::ParameterTable
// and pays its way (game::Affordable).
#include "ai/planner.hpp"

namespace ai {

const game::PolicyParameters& TunedParameters() {
  static const game::PolicyParameters table = [] {
    game::PolicyParameters p;
    p.reservePerHead = 2165.6752118257855;
    p.largeSurplusPerHead = 1863.1654874745109;
    p.taxCutAbove = 22.593992700838317;
    p.taxCut = 10;
    p.minorTaxCut = 2;
    p.salesTaxFloor = 12;
    p.taxRiseBase = 1;
    p.taxCeiling = 26;
    p.worldBuyPrice = 268.24887851545731;
    p.buyBuffer = 100016.7886666269;
    p.offerAbove = 5.893810912264378;
    p.offerDivisor = 5.9275533888007095;
    p.offerKeep = 0.52495041647441609;
    p.offerPriceBase = 513.36259976149017;
    p.cheapBuyPrice = 0;
    p.distributeShare = 1.9388225101080647;
    p.armyRichShare = 0.02;
    p.armyAboveMinimumBase = 0.36898840268745103;
    p.armyServicesShare = 0.23324267272424268;
    p.armyLowShare = 0.92299105489388444;
    p.armyHighShare = 0.02;
    p.defensiveArmyCut = 0.99722789741452189;
    p.servicesLowShare = 0.87580289660994226;
    p.servicesMidShare = 0.53791580860109633;
    p.servicesMidSpend = 0.81527416394676711;
    p.servicesTarget = 1.3396142576290062;
    p.fundPerStrategyDivisor = 30;
    p.fundBase = 0.42200902110831273;
    p.defensiveDefenseDivisor = 17.231802200237095;
    p.defensiveKeep = 0.75;
    p.regularDefenseDivisor = 16.418662066743209;
    p.regularResearchDivisor = 2.7829200331979358;
    p.regularKeep = 0.65855488377172455;
    p.aggressiveDefenseShare = 0.072376897181231248;
    p.aggressiveResearchFactor = 0.76604775189651941;
    p.aggressiveKeep = 0.49983941575108659;
    p.otherIndustryBase = 34.650021538370218;
    p.defenseIndustryShare = 0.54512418231607573;
    p.warWeather = 62.006752530751761;
    p.bigArmy = 1558.5244838120359;
    p.smallArmy = 0;
    p.firstYearBase = 38.164152744292863;
    p.firstYearAggressive = 3.2445979453118095;
    p.strongestChanceBase = 11;
    p.strongestShareBase = 0.74704095522288994;
    p.strongestSharePerStrategy = 0.011177459554061004;
    p.randomShare = 0.58998579350511882;
    p.secondChanceBase = 5.9352879878572216;
    p.secondShareBase = 0.14225847065371555;
    p.secondSharePerStrategy = 0.13470955645183441;
    return p;
  }();
  return table;
}

}  // namespace ai
