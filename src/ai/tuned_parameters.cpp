// The tuned level's table. Made by the (1+1) evolution strategy of
// tools/tune_opponents.cpp, from the classic constants:
//
//   cmake --build --preset default --target tune_opponents
//   build/tune_opponents --iterations=400 --games=1200 --seed=1 --check-seed=1000 --jobs=10
//
// Each candidate was scored by 1,200 nine-country games on the tournament
// seed 1, one country playing the candidate against eight classic countries
// with random starting strategies, its seat moved on every game (3 min 40 s
// on 10 cores). The search seed is 1. The table wins 94.3 % of those games;
// on the games of seed 1000, which the search never saw, 91.8 % (the
// classic constants in the same seat: 10.3 %). Every value is within the
// ranges of game::ParameterTable and pays its way (game::Affordable).
#include "ai/planner.hpp"

namespace ai {

const game::PolicyParameters& TunedParameters() {
  static const game::PolicyParameters table = [] {
    game::PolicyParameters p;
    p.reservePerHead = 1084.5398500739202;
    p.largeSurplusPerHead = 443.9172204638283;
    p.taxCutAbove = 38.96982271013804;
    p.taxCut = 10;
    p.minorTaxCut = 0.31412099705209251;
    p.salesTaxFloor = 3.1042653072852016;
    p.taxRiseBase = 0.70613390845805601;
    p.taxCeiling = 24.146993212452458;
    p.worldBuyPrice = 298.42309156413245;
    p.buyBuffer = 244297.48813582506;
    p.offerAbove = 2.9145832758448638;
    p.offerDivisor = 2.084102673331552;
    p.offerKeep = 0.52017719050211408;
    p.offerPriceBase = 459.06487704460335;
    p.cheapBuyPrice = 0;
    p.distributeShare = 1.935558525397663;
    p.armyRichShare = 0.098869142470759563;
    p.armyAboveMinimumBase = 0.90000000000000002;
    p.armyServicesShare = 0;
    p.armyLowShare = 0.80726012894580079;
    p.armyHighShare = 0.02;
    p.defensiveArmyCut = 0.77873677982856537;
    p.servicesLowShare = 0.69026157435020385;
    p.servicesMidShare = 0.45169498388775109;
    p.servicesMidSpend = 0.58453048676536146;
    p.servicesTarget = 1.1510050566669972;
    p.fundPerStrategyDivisor = 22.653174311358345;
    p.fundBase = 0.66000000000000003;
    p.defensiveDefenseDivisor = 32.349896336925795;
    p.defensiveKeep = 0.45213733541342283;
    p.regularDefenseDivisor = 8.52570148802074;
    p.regularResearchDivisor = 1.8091572340517412;
    p.regularKeep = 0.6403768036092824;
    p.aggressiveDefenseShare = 0.105813214197925;
    p.aggressiveResearchFactor = 1.5746344503796232;
    p.aggressiveKeep = 0.53123913496460051;
    p.otherIndustryBase = 26.864684366562471;
    p.defenseIndustryShare = 0.50013251323178076;
    p.warWeather = 46.317771896714142;
    p.bigArmy = 793.76044769013004;
    p.smallArmy = 10.6469052072766;
    p.firstYearBase = 31.092603047711297;
    p.firstYearAggressive = 11.115380251155209;
    p.strongestChanceBase = 11;
    p.strongestShareBase = 0.75007811868670982;
    p.strongestSharePerStrategy = 0.13399709462921622;
    p.randomShare = 0.43856642455106232;
    p.secondChanceBase = 4.8681309906207506;
    p.secondShareBase = 0.28675473257478523;
    p.secondSharePerStrategy = 0.15212135524827342;
    return p;
  }();
  return table;
}

}  // namespace ai
