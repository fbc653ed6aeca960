// The attack orders of a computer country, the last decisions of its turn.
#include <algorithm>
#include <cmath>

#include "ai/computer_phases.hpp"

namespace ai {

using enum game::CountryField;

namespace {

int Current(const game::Game& game) {
  return game.state.CurrentCountry;
}

double& Order(game::Game& game, int target) {
  return game.AttackMatrix[static_cast<size_t>(Current(game))][static_cast<size_t>(target)];
}

int RandomCountry(game::Game& game) {
  return static_cast<int>(RandomUpTo(game, static_cast<float>(game.state.CountryCount)));
}

// Sets the order against the target; never more units than are free.
void SendUnits(game::Game& game, int target, double units) {
  const double sent = std::min(units, FreeUnits(game, Current(game)));
  Order(game, target) = sent;
  FreeUnits(game, Current(game)) -= sent;
}

bool GoodWeatherForWar(game::Game& game, const game::PolicyParameters& p) {
  return game.state.WeatherQuality >= p.warWeather + RandomUpTo(game, 5);
}

// A large army makes any but a defensive country aggressive for its orders; a
// small one makes an aggressive country careful.
void ReviewStrategyForWar(game::Game& game, TurnPlan& plan) {
  const game::PolicyParameters& p = *plan.parameters;
  const double r = RandomUpTo(game, 100);
  if (p.bigArmy + r < game.turn.ArmyUnits && plan.strategy != -1) {
    plan.strategy = 1;
    plan.aggressive = 1;
  } else if (plan.strategy == 1 && game.turn.ArmyUnits < p.smallArmy) {
    plan.strategy = -1;
    plan.aggressive = 0;
  }
}

// Year 1 knows nothing of the others yet: at most one random attack.
void OrderFirstYearAttack(game::Game& game, const TurnPlan& plan) {
  const int target = RandomCountry(game);
  if (target == Current(game)) return;
  const game::PolicyParameters& p = *plan.parameters;
  const double share =
      RandomUpTo(game, 20) + p.firstYearBase + p.firstYearAggressive * plan.aggressive;
  SendUnits(game, target, std::nearbyint(share * FreeUnits(game, Current(game)) / 100));
}

double Strength(const game::Game& game, int row) {
  return game.table(row, ArmyUnits) * game.table(row, ArmyEfficiency) *
         game.table(row, DefensiveStrength) / 100;
}

// 0 when no other country in the game has any strength.
int StrongestEnemy(const game::Game& game) {
  int strongest = 0;
  double best = 0;
  for (int row = 1; row <= game::CountryCountOf(game); ++row) {
    if (row == Current(game) || game.table(row, Eliminated) == game::kOutOfTheGame) continue;
    const double strength = Strength(game, row);
    if (strength > best) {
      best = strength;
      strongest = row;
    }
  }
  return strongest;
}

bool FitToAttack(const game::Game& game, int target) {
  return game.table(target, Eliminated) == game::kInTheGame && target != Current(game);
}

void AttackStrongestOrRandom(game::Game& game, const TurnPlan& plan, int enemy) {
  const game::PolicyParameters& p = *plan.parameters;
  const double s = plan.strategy;
  if (2 * s + p.strongestChanceBase > RandomUpTo(game, 10)) {
    SendUnits(game, enemy,
              std::floor((p.strongestSharePerStrategy * s + p.strongestShareBase) *
                         FreeUnits(game, Current(game))));
    return;
  }
  const int target = RandomCountry(game);
  if (FitToAttack(game, target) && plan.strategy != -1)
    SendUnits(game, target, std::nearbyint(p.randomShare * FreeUnits(game, Current(game))));
}

void AttackSecondTarget(game::Game& game, const TurnPlan& plan) {
  const game::PolicyParameters& p = *plan.parameters;
  const double s = plan.strategy;
  if (!(s + p.secondChanceBase > RandomUpTo(game, 5))) return;
  const int target = RandomCountry(game);
  if (FitToAttack(game, target) && Order(game, target) == 0)
    SendUnits(game, target,
              std::nearbyint((p.secondSharePerStrategy * s + p.secondShareBase) *
                             FreeUnits(game, Current(game))));
}

// A country that has given up throws everything it has left at the strongest.
void AllOutAttack(game::Game& game, int enemy) {
  Order(game, enemy) = FreeUnits(game, Current(game));
  FreeUnits(game, Current(game)) = 0;
}

}  // namespace

void GiveAttackOrders(game::Game& game, TurnPlan& plan) {
  if (!GoodWeatherForWar(game, *plan.parameters)) return;
  ReviewStrategyForWar(game, plan);
  if (game.state.Year == 1) {
    OrderFirstYearAttack(game, plan);
    return;
  }
  const int enemy = StrongestEnemy(game);
  if (enemy == 0) return;
  AttackStrongestOrRandom(game, plan, enemy);
  AttackSecondTarget(game, plan);
  if (game::CurrentCell(game, Eliminated) == game::kSurrendering) AllOutAttack(game, enemy);
}

}  // namespace ai
