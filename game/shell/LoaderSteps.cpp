// The loader's step table: step n is entry n - 1. The numbers are fixed: the progress bar counts
// them, and the content build makes every file named here.
#include "game/shell/Loader.h"

namespace
{
// Holds the loader's work as constant data: each row is one resource or, for SPECIAL, a place for
// code that performSpecial picks by number. Loader::loadStuff fetches the row of its current step
// through stepEntry, performs it and then asks addedEntries for rows that belong to the same step.
// Order matters: a sound group finds only sounds registered by earlier rows, so "rocks" at 283
// follows "rock1" to "rock4" at 279 to 282. Inserting or removing a row shifts all later steps
// away from the numbers in performSpecial and Loader.h. Rows left out at the end would count as
// SPECIAL, the kind with value 0.
constexpr LoaderStep STEPS[Loader::STEP_COUNT] = {
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0},                                         // 1
    {LoaderStep::MUSIC, u"musicMenu", u"sfx/music/KZ5Theme.ogg", 1, 0, nullptr, 0},                      // 2
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0},                                         // 3
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0},                                         // 4
    {LoaderStep::MUSIC, u"musicTheme", u"sfx/music/KZ5Theme.ogg", 1, 0, nullptr, 0},                     // 5
    {LoaderStep::MUSIC, u"musicBossFight", u"sfx/music/KZ5Boss.ogg", 1, 0, nullptr, 0},                  // 6
    {LoaderStep::MUSIC, u"musicEggCannon", u"sfx/music/KZ4EggCannon.ogg", 1, 0, nullptr, 0},             // 7
    {LoaderStep::MUSIC, u"musicGame1", u"sfx/music/KZ5Ingame1.ogg", 1, 0, nullptr, 0},                   // 8
    {LoaderStep::MUSIC, u"musicGame2", u"sfx/music/KZ5Ingame2.ogg", 1, 0, nullptr, 0},                   // 9
    {LoaderStep::MUSIC, u"musicGame3", u"sfx/music/KZ5Ingame3.ogg", 1, 0, nullptr, 0},                   // 10
    {LoaderStep::MUSIC, u"musicGameRetro", u"sfx/music/KZ4Retro.ogg", 1, 0, nullptr, 0},                 // 11
    {LoaderStep::MUSIC, u"musicWin", u"sfx/music/KZ4MajorWin.ogg", 1, 0, nullptr, 0},                    // 12
    {LoaderStep::MUSIC, u"soundMinorWin", u"sfx/music/KZ4MinorWin.ogg", 0, 0, nullptr, 0},               // 13
    {LoaderStep::MUSIC, u"soundMinorWinFail", u"sfx/music/KZ4MinorWinFail.ogg", 0, 0, nullptr, 0},       // 14
    {LoaderStep::MUSIC, u"soundGameOver", u"sfx/music/KZ4GameOver.ogg", 0, 0, nullptr, 0},               // 15
    {LoaderStep::MUSIC, u"soundSuspense", u"sfx/music/KZ4Suspense.ogg", 0, 0, nullptr, 0},               // 16
    {LoaderStep::MUSIC, u"soundHallelujah", u"sfx/music/hallelujah.ogg", 0, 0, nullptr, 0},              // 17
    {LoaderStep::TEXTURE, u"velmorans", u"gfx/system/velmorans.tga", 0, 0, nullptr, 0},                  // 18
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0},                                         // 19
    {LoaderStep::TEXTURE, u"debugCircle", u"gfx/system/debugcircle.tga", 0, 0, nullptr, 0},              // 20
    {LoaderStep::TEXTURE, u"debugGroup", u"gfx/system/debuggroup.tga", 0, 0, nullptr, 0},                // 21
    {LoaderStep::TEXTURE, u"editor_icons", u"gfx/system/editor_icons.tga", 0, 0, nullptr, 0},            // 22
    {LoaderStep::TEXTURE, u"editor_symbols", u"gfx/system/editor_symbols.tga", 0, 0, nullptr, 0},        // 23
    {LoaderStep::TEXTURE, u"editor_circle", u"gfx/system/editor_circle.tga", 0, 0, nullptr, 0},          // 24
    {LoaderStep::TEXTURE, u"editor_x", u"gfx/system/editor_x.tga", 0, 0, nullptr, 0},                    // 25
    {LoaderStep::TEXTURE, u"networkPredictor", u"gfx/system/networkPredictor.tga", 0, 0, nullptr, 0},    // 26
    {LoaderStep::TEXTURE, u"crosshair", u"gfx/system/crosshair.tga", 0, 0, nullptr, 0},                  // 27
    {LoaderStep::TEXTURE, u"worldmap", u"gfx/system/worldmap_KZ5.jpg", 0, 0, nullptr, 0},                // 28
    {LoaderStep::TEXTURE, u"pushpin", u"gfx/system/pushpin.tga", 0, 0, nullptr, 0},                      // 29
    {LoaderStep::TEXTURE, u"ladder", u"gfx/gui/game/dashedline.tga", 2, 0, nullptr, 0},                  // 30
    {LoaderStep::TEXTURE, u"mapMarker", u"gfx/gui/game/mapMarker.tga", 0, 0, nullptr, 0},                // 31
    {LoaderStep::TEXTURE, u"dock", u"gfx/gui/game/satelliteDock.tga", 0, 0, nullptr, 0},                 // 32
    {LoaderStep::TEXTURE, u"logo", u"gfx/logo5.tga", 0, 0, nullptr, 0},                                  // 33
    {LoaderStep::TEXTURE, u"logoTwirl", u"gfx/logo5-twirl.tga", 0, 0, nullptr, 0},                       // 34
    {LoaderStep::TEXTURE, u"galaxy", u"gfx/galaxy5.jpg", 0, 0, nullptr, 0},                              // 35
    {LoaderStep::TEXTURE, u"starfieldHyperspace", u"gfx/starfield4-hyperspace.jpg", 1, 0, u"0:1", 0},    // 36
    {LoaderStep::TEXTURE, u"starfield", u"gfx/starfield5.jpg", 0, 0, u"0:1", 0},                         // 37
    {LoaderStep::TEXTURE, u"gui-minimal-generic", u"gfx/gui/minimal/generic.tga", 2, 0, nullptr, 0},     // 38
    {LoaderStep::TEXTURE, u"gui-game-editbox", u"gfx/gui/game/editbox.tga", 2, 0, nullptr, 0},           // 39
    {LoaderStep::TEXTURE, u"gui-game-button", u"gfx/gui/game/button.tga", 2, 0, nullptr, 0},             // 40
    {LoaderStep::TEXTURE, u"gui-game-panel", u"gfx/gui/game/panel.tga", 2, 0, nullptr, 0},               // 41
    {LoaderStep::TEXTURE, u"gui-game-speechBubble", u"gfx/gui/game/speechbubble.tga", 2, 0, nullptr, 0}, // 42
    {LoaderStep::TEXTURE, u"gui-game-colorSwatch", u"gfx/gui/game/colorSwatch.tga", 0, 0, nullptr, 0},   // 43
    {LoaderStep::TEXTURE, u"gui-game-scoreboard", u"gfx/gui/game/scoreboard.tga", 0, 0, u"0:1", 0},      // 44
    {LoaderStep::TEXTURE, u"hud", u"gfx/gui/game/hud.tga", 0, 0, u"0:7;1:1;2:3;3:4", 0},                 // 45
    {LoaderStep::TEXTURE, u"hudDestruction", u"gfx/gui/game/hud-destruction.tga", 2, 0, nullptr, 0},     // 46
    {LoaderStep::TEXTURE, u"hudHeat", u"gfx/gui/game/hud-heat.tga", 2, 0, nullptr, 0},                   // 47
    {LoaderStep::TEXTURE, u"percentageBar", u"gfx/gui/game/percentageBar.tga", 2, 0, nullptr, 0},        // 48
    {LoaderStep::TEXTURE, u"medals", u"gfx/medals.tga", 0, 0, u"*:5", 0},                                // 49
    {LoaderStep::TEXTURE, u"keyIcon", u"gfx/keyicon.tga", 0, 0, nullptr, 0},                             // 50
    {LoaderStep::TEXTURE, u"circleBlur", u"gfx/circleblur.tga", 0, 0, nullptr, 0},                       // 51
    {LoaderStep::TEXTURE, u"smoke", u"gfx/explosion5a.tga", 0, 0, nullptr, 0},                           // 52
    {LoaderStep::TEXTURE, u"explosion", u"gfx/explosion5b.tga", 0, 0, nullptr, 0},                       // 53
    {LoaderStep::TEXTURE, u"godcorona1", u"gfx/godcorona1.tga", 6, 0, nullptr, 0},                       // 54
    {LoaderStep::TEXTURE, u"godcorona2", u"gfx/godcorona2.tga", 6, 0, nullptr, 0},                       // 55
    {LoaderStep::TEXTURE, u"ringA", u"gfx/ringA.tga", 0, 0, nullptr, 0},                                 // 56
    {LoaderStep::TEXTURE, u"ringB", u"gfx/ringB.tga", 0, 0, nullptr, 0},                                 // 57
    {LoaderStep::TEXTURE, u"ringC", u"gfx/ringC.tga", 0, 0, nullptr, 0},                                 // 58
    {LoaderStep::TEXTURE, u"ringD", u"gfx/ringD.tga", 0, 0, nullptr, 0},                                 // 59
    {LoaderStep::TEXTURE, u"glint", u"gfx/particle-glint.tga", 0, 0, nullptr, 0},                        // 60
    {LoaderStep::TEXTURE, u"warningStrip", u"gfx/warningstrip4.tga", 2, 0, nullptr, 0},                  // 61
    {LoaderStep::TEXTURE, u"feather", u"gfx/feather_anim.tga", 0, 0, nullptr, 0},                        // 62
    {LoaderStep::TEXTURE, u"airBubble", u"gfx/airbubble.tga", 0, 0, nullptr, 0},                         // 63
    {LoaderStep::TEXTURE, u"particleVent", u"gfx/particle-vent.tga", 0, 0, nullptr, 0},                  // 64
    {LoaderStep::TEXTURE, u"sparkB", u"gfx/sparkB5.tga", 2, 0, nullptr, 0},                              // 65
    {LoaderStep::TEXTURE, u"particleExhaust", u"gfx/particle-exhaust.tga", 0, 0, nullptr, 0},            // 66
    {LoaderStep::TEXTURE, u"energyPull5", u"gfx/energypull5.tga", 0, 0, nullptr, 0},                     // 67
    {LoaderStep::TEXTURE, u"spark", u"gfx/spark.tga", 0, 0, u"0:6", 0},                                  // 68
    {LoaderStep::TEXTURE, u"warningBeam", u"gfx/warningBeam.tga", 2, 0, nullptr, 0},                     // 69
    {LoaderStep::TEXTURE, u"flareBig", u"gfx/flarebig.tga", 0, 0, nullptr, 0},                           // 70
    {LoaderStep::TEXTURE, u"flareSmall", u"gfx/flareSmall.tga", 0, 0, nullptr, 0},                       // 71
    {LoaderStep::TEXTURE, u"flare4", u"gfx/flare-4.tga", 0, 0, nullptr, 0},                              // 72
    {LoaderStep::TEXTURE, u"flareMy", u"gfx/flare-my.tga", 0, 0, nullptr, 0},                            // 73
    {LoaderStep::TEXTURE, u"debrisPanel", u"gfx/debris-panel.tga", 0, 0, nullptr, 0},                    // 74
    {LoaderStep::TEXTURE, u"debrisScrew", u"gfx/debris-screw.tga", 0, 0, nullptr, 0},                    // 75
    {LoaderStep::TEXTURE, u"debrisNut", u"gfx/debris-nut.tga", 0, 0, nullptr, 0},                        // 76
    {LoaderStep::TEXTURE, u"debrisGlass", u"gfx/debris-glass.tga", 0, 0, nullptr, 0},                    // 77
    {LoaderStep::TEXTURE, u"debrisGlass2", u"gfx/debris-glass2.tga", 0, 0, nullptr, 0},                  // 78
    {LoaderStep::TEXTURE, u"debrisEggshell", u"gfx/debris-eggshell.tga", 0, 0, nullptr, 0},              // 79
    {LoaderStep::TEXTURE, u"popcorn", u"gfx/popcorn.tga", 0, 0, nullptr, 0},                             // 80
    {LoaderStep::TEXTURE, u"debrisCrystal", u"gfx/crystal-debris.tga", 0, 0, nullptr, 0},                // 81
    {LoaderStep::TEXTURE, u"giftbox", u"gfx/giftbox.tga", 0, 0, nullptr, 0},                             // 82
    {LoaderStep::TEXTURE, u"giftbow", u"gfx/giftbow.tga", 0, 0, nullptr, 0},                             // 83
    {LoaderStep::TEXTURE, u"atom", u"gfx/atom.tga", 0, 0, nullptr, 0},                                   // 84
    {LoaderStep::TEXTURE, u"coin", u"gfx/coin.tga", 0, 0, nullptr, 0},                                   // 85
    {LoaderStep::TEXTURE, u"key", u"gfx/key.tga", 0, 0, nullptr, 0},                                     // 86
    {LoaderStep::TEXTURE, u"spaceshipClassicPlain", u"gfx/spaceship-plain.tga", 0, 0, nullptr, 0},       // 87
    {LoaderStep::TEXTURE, u"spaceshipClassicCockpit", u"gfx/spaceship-cockpit.tga", 0, 0, nullptr, 0},   // 88
    {LoaderStep::TEXTURE, u"spaceshipClassicPaintjobFuselageA", u"gfx/spaceship-paintjob-fuselage-A.tga", 0, 0, nullptr,
     0}, // 89
    {LoaderStep::TEXTURE, u"spaceshipClassicPaintjobFuselageB", u"gfx/spaceship-paintjob-fuselage-B.tga", 0, 0, nullptr,
     0}, // 90
    {LoaderStep::TEXTURE, u"spaceshipClassicPaintjobFuselageC", u"gfx/spaceship-paintjob-fuselage-C.tga", 0, 0, nullptr,
     0}, // 91
    {LoaderStep::TEXTURE, u"spaceshipClassicPaintjobFuselageD", u"gfx/spaceship-paintjob-fuselage-D.tga", 0, 0, nullptr,
     0}, // 92
    {LoaderStep::TEXTURE, u"spaceshipClassicPaintjobPodsA", u"gfx/spaceship-paintjob-pods-A.tga", 0, 0, nullptr,
     0}, // 93
    {LoaderStep::TEXTURE, u"spaceshipClassicPaintjobPodsB", u"gfx/spaceship-paintjob-pods-B.tga", 0, 0, nullptr,
     0}, // 94
    {LoaderStep::TEXTURE, u"spaceshipClassicPaintjobPodsC", u"gfx/spaceship-paintjob-pods-C.tga", 0, 0, nullptr,
     0}, // 95
    {LoaderStep::TEXTURE, u"spaceshipClassicPaintjobWingA", u"gfx/spaceship-paintjob-wing-A.tga", 0, 0, nullptr,
     0}, // 96
    {LoaderStep::TEXTURE, u"spaceshipClassicPaintjobWingB", u"gfx/spaceship-paintjob-wing-B.tga", 0, 0, nullptr,
     0}, // 97
    {LoaderStep::TEXTURE, u"spaceshipClassicPaintjobWingC", u"gfx/spaceship-paintjob-wing-C.tga", 0, 0, nullptr,
     0}, // 98
    {LoaderStep::TEXTURE, u"spaceshipClassicPaintjobWingD", u"gfx/spaceship-paintjob-wing-D.tga", 0, 0, nullptr,
     0},                                                                                                   // 99
    {LoaderStep::TEXTURE, u"spaceshipClassicSpecular", u"gfx/spaceship-specular.tga", 0, 0, nullptr, 0},   // 100
    {LoaderStep::TEXTURE, u"exhaustSpaceship", u"gfx/exhaust5.tga", 0, 0, nullptr, 0},                     // 101
    {LoaderStep::TEXTURE, u"bulletIon", u"gfx/bulletIon.tga", 0, 0, nullptr, 0},                           // 102
    {LoaderStep::TEXTURE, u"bulletNeutron", u"gfx/bulletNeutron.tga", 0, 0, nullptr, 0},                   // 103
    {LoaderStep::TEXTURE, u"bulletGatling", u"gfx/bulletGatling.tga", 2, 0, nullptr, 0},                   // 104
    {LoaderStep::TEXTURE, u"bulletMachineGun", u"gfx/bulletMachineGun.tga", 2, 0, nullptr, 0},             // 105
    {LoaderStep::TEXTURE, u"bulletHyperGun", u"gfx/bulletHyperGun.tga", 2, 0, nullptr, 0},                 // 106
    {LoaderStep::TEXTURE, u"bulletUzi", u"gfx/bulletUzi.tga", 0, 0, nullptr, 0},                           // 107
    {LoaderStep::TEXTURE, u"bulletCorn", u"gfx/bulletCorn.tga", 0, 0, nullptr, 0},                         // 108
    {LoaderStep::TEXTURE, u"bulletDroppings", u"gfx/bullet-droppings.tga", 0, 0, nullptr, 0},              // 109
    {LoaderStep::TEXTURE, u"bulletBolt1Back", u"gfx/bullet-bolt1-back.tga", 0, 0, nullptr, 0},             // 110
    {LoaderStep::TEXTURE, u"bulletBolt1Front", u"gfx/bullet-bolt1-front.tga", 0, 0, nullptr, 0},           // 111
    {LoaderStep::TEXTURE, u"bulletBolt2Back", u"gfx/bullet-bolt2-back.tga", 0, 0, nullptr, 0},             // 112
    {LoaderStep::TEXTURE, u"bulletBolt2Front", u"gfx/bullet-bolt2-front.tga", 0, 0, nullptr, 0},           // 113
    {LoaderStep::TEXTURE, u"bulletBolt3", u"gfx/bullet-bolt3.tga", 0, 0, nullptr, 0},                      // 114
    {LoaderStep::TEXTURE, u"bulletBolt4", u"gfx/bullet-bolt4.tga", 0, 0, nullptr, 0},                      // 115
    {LoaderStep::TEXTURE, u"bulletBolt5", u"gfx/bullet-bolt5.tga", 0, 0, nullptr, 0},                      // 116
    {LoaderStep::TEXTURE, u"bulletPollen", u"gfx/bullet-pollen.tga", 0, 0, nullptr, 0},                    // 117
    {LoaderStep::TEXTURE, u"bulletSwarm", u"gfx/bullet-swarm.tga", 0, 0, nullptr, 0},                      // 118
    {LoaderStep::TEXTURE, u"bulletFluGlop", u"gfx/bullet-fluglop.tga", 0, 0, nullptr, 0},                  // 119
    {LoaderStep::TEXTURE, u"lightning", u"gfx/lightning-redone.tga", 2, 0, nullptr, 0},                    // 120
    {LoaderStep::TEXTURE, u"plasmaSmooth", u"gfx/plasmaSmooth.tga", 2, 0, nullptr, 0},                     // 121
    {LoaderStep::TEXTURE, u"plasmaNoise", u"gfx/plasmaNoise.tga", 2, 0, nullptr, 0},                       // 122
    {LoaderStep::TEXTURE, u"electroBeam1", u"gfx/electroBeam1.tga", 2, 0, nullptr, 0},                     // 123
    {LoaderStep::TEXTURE, u"electroBeam5", u"gfx/electroBeam5.tga", 2, 0, nullptr, 0},                     // 124
    {LoaderStep::TEXTURE, u"crazyBeam", u"gfx/crazyBeam.tga", 2, 0, nullptr, 0},                           // 125
    {LoaderStep::TEXTURE, u"laser", u"gfx/laser.tga", 2, 0, nullptr, 0},                                   // 126
    {LoaderStep::TEXTURE, u"bulletFork", u"gfx/bulletFork.tga", 0, 0, nullptr, 0},                         // 127
    {LoaderStep::TEXTURE, u"satelliteMicrogun", u"gfx/satellite-microgun.tga", 0, 0, nullptr, 0},          // 128
    {LoaderStep::TEXTURE, u"satelliteMicrogunAmmo", u"gfx/satellite-microgun-ammo.tga", 0, 0, nullptr, 0}, // 129
    {LoaderStep::TEXTURE, u"satelliteMicrogunMuzzle", u"gfx/satellite-microgun-muzzleFlash.tga", 0, 0, nullptr,
     0},                                                                                                       // 130
    {LoaderStep::TEXTURE, u"satelliteMicrogunBullet", u"gfx/satellite-microgun-bullet.tga", 2, 0, nullptr, 0}, // 131
    {LoaderStep::TEXTURE, u"satelliteFlamethrower", u"gfx/satellite-flamethrower.tga", 0, 0, nullptr, 0},      // 132
    {LoaderStep::TEXTURE, u"satelliteFlamethrowerAmmo", u"gfx/satellite-flamethrower-ammo.tga", 0, 0, nullptr,
     0},                                                                                                     // 133
    {LoaderStep::TEXTURE, u"satelliteFlugun", u"gfx/satellite-flugun.tga", 0, 0, nullptr, 0},                // 134
    {LoaderStep::TEXTURE, u"satelliteFlugunAmmo", u"gfx/satellite-flugun-ammo.tga", 0, 0, nullptr, 0},       // 135
    {LoaderStep::TEXTURE, u"satelliteRocket", u"gfx/satellite-rocket.tga", 0, 0, nullptr, 0},                // 136
    {LoaderStep::TEXTURE, u"taperBeamGold", u"gfx/taperBeam-gold.tga", 2, 0, nullptr, 0},                    // 137
    {LoaderStep::TEXTURE, u"taperBeamBlue", u"gfx/taperBeam-blue.tga", 2, 0, nullptr, 0},                    // 138
    {LoaderStep::TEXTURE, u"taperBeamPink", u"gfx/taperBeam5A.tga", 2, 0, nullptr, 0},                       // 139
    {LoaderStep::TEXTURE, u"superMissile", u"gfx/supermissile.tga", 0, 0, nullptr, 0},                       // 140
    {LoaderStep::TEXTURE, u"food", u"gfx/food.tga", 0, 0, nullptr, 0},                                       // 141
    {LoaderStep::TEXTURE, u"egg", u"gfx/egg.tga", 0, 0, nullptr, 0},                                         // 142
    {LoaderStep::TEXTURE, u"eggBreak", u"gfx/eggbreak.tga", 0, 0, nullptr, 0},                               // 143
    {LoaderStep::TEXTURE, u"quobling", u"gfx/quobling.tga", 0, 0, nullptr, 0},                               // 144
    {LoaderStep::TEXTURE, u"quoblingScuba", u"gfx/quobling-scuba.tga", 0, 0, nullptr, 0},                    // 145
    {LoaderStep::TEXTURE, u"quoblinFace", u"gfx/quoblin-face-kz5.tga", 0, 0, nullptr, 0},                    // 146
    {LoaderStep::TEXTURE, u"quoblinFacePilotHelmet", u"gfx/quoblin-face-pilothelmet.tga", 0, 0, nullptr, 0}, // 147
    {LoaderStep::TEXTURE, u"quoblinFaceDiveHelmet", u"gfx/quoblin-face-divehelmet.tga", 0, 0, nullptr, 0},   // 148
    {LoaderStep::TEXTURE, u"quoblinFaceElmo", u"gfx/quoblin-face-elmo.tga", 0, 0, nullptr, 0},               // 149
    {LoaderStep::TEXTURE, u"quoblinWings", u"gfx/quoblin-wings.tga", 0, 0, nullptr, 0},                      // 150
    {LoaderStep::TEXTURE, u"quoblinBodyZigzag", u"gfx/quoblin-body-zigzag.tga", 0, 0, nullptr, 0},           // 151
    {LoaderStep::TEXTURE, u"quoblinBodyUnderwear", u"gfx/quoblin-body-underwear.tga", 0, 0, nullptr, 0},     // 152
    {LoaderStep::TEXTURE, u"quoblinBodyPilot", u"gfx/quoblin-body-pilot.tga", 0, 0, nullptr, 0},             // 153
    {LoaderStep::TEXTURE, u"astronaut5", u"gfx/astronaut5.tga", 0, 0, nullptr, 0},                           // 154
    {LoaderStep::TEXTURE, u"ufoSaucer", u"gfx/ufo-saucer5.tga", 0, 0, nullptr, 0},                           // 155
    {LoaderStep::TEXTURE, u"ufoPilot", u"gfx/ufo-pilot.tga", 0, 0, nullptr, 0},                              // 156
    {LoaderStep::TEXTURE, u"eggShell", u"gfx/eggShell.tga", 0, 0, nullptr, 0},                               // 157
    {LoaderStep::TEXTURE, u"fenceEndpoint", u"gfx/fence-endpoint.tga", 0, 0, nullptr, 0},                    // 158
    {LoaderStep::TEXTURE, u"chaingunBase", u"gfx/chaingun-base.tga", 2, 0, nullptr, 0},                      // 159
    {LoaderStep::TEXTURE, u"chaingunAnim", u"gfx/chaingun-anim.tga", 0, 0, nullptr, 0},                      // 160
    {LoaderStep::TEXTURE, u"barrier5", u"gfx/barrier5.tga", 2, 0, nullptr, 0},                               // 161
    {LoaderStep::TEXTURE, u"barrier5damageLeds", u"gfx/barrier5-damageleds.tga", 0, 0, nullptr, 0},          // 162
    {LoaderStep::TEXTURE, u"barrierSphere", u"gfx/barrier-sphere.tga", 2, 0, nullptr, 0},                    // 163
    {LoaderStep::TEXTURE, u"quoblinBodyMetal", u"gfx/quoblin-body-metal.tga", 0, 0, nullptr, 0},             // 164
    {LoaderStep::TEXTURE, u"featherLarge", u"gfx/feather-large.tga", 0, 0, nullptr, 0},                      // 165
    {LoaderStep::TEXTURE, u"corn", u"gfx/corn.tga", 0, 0, nullptr, 0},                                       // 166
    {LoaderStep::TEXTURE, u"bubble", u"gfx/bubble.tga", 0, 0, nullptr, 0},                                   // 167
    {LoaderStep::TEXTURE, u"football", u"gfx/football.tga", 0, 0, nullptr, 0},                               // 168
    {LoaderStep::TEXTURE, u"safebox", u"gfx/safebox.tga", 0, 0, nullptr, 0},                                 // 169
    {LoaderStep::TEXTURE, u"bomb", u"gfx/bomb.tga", 0, 0, nullptr, 0},                                       // 170
    {LoaderStep::TEXTURE, u"torpedo", u"gfx/torpedo.tga", 0, 0, nullptr, 0},                                 // 171
    {LoaderStep::TEXTURE, u"jellyfish", u"gfx/jellyfish.tga", 2, 0, nullptr, 0},                             // 172
    {LoaderStep::TEXTURE, u"submarine", u"gfx/submarine.tga", 0, 0, nullptr, 0},                             // 173
    {LoaderStep::TEXTURE, u"tentacle", u"gfx/tentacle.tga", 2, 0, nullptr, 0},                               // 174
    {LoaderStep::TEXTURE, u"cavePlant", u"gfx/plant.tga", 2, 0, nullptr, 0},                                 // 175
    {LoaderStep::TEXTURE, u"crystal", u"gfx/crystal.tga", 0, 0, nullptr, 0},                                 // 176
    {LoaderStep::TEXTURE, u"sphereship5", u"gfx/sphereship5.tga", 0, 0, nullptr, 0},                         // 177
    {LoaderStep::TEXTURE, u"grass", u"gfx/grass.tga", 6, 0, nullptr, 0},                                     // 178
    {LoaderStep::TEXTURE, u"rocktex1", u"gfx/rock1.tga", 4, 0, nullptr, 0},                                  // 179
    {LoaderStep::TEXTURE, u"seaweed", u"gfx/seaweed.tga", 6, 0, nullptr, 0},                                 // 180
    {LoaderStep::TEXTURE, u"bossJellyfish", u"gfx/jellyfishBoss.tga", 2, 0, nullptr, 0},                     // 181
    {LoaderStep::TEXTURE, u"bossJellyfishTentacle", u"gfx/jellyfishBoss-tentacle.tga", 6, 0, nullptr, 0},    // 182
    {LoaderStep::TEXTURE, u"bossCave", u"gfx/caveBoss.tga", 2, 0, nullptr, 0},                               // 183
    {LoaderStep::TEXTURE, u"spawner", u"gfx/spawner.tga", 2, 0, nullptr, 0},                                 // 184
    {LoaderStep::TEXTURE, u"quoblinLaunch", u"gfx/quoblin-launch.tga", 0, 0, nullptr, 0},                    // 185
    {LoaderStep::TEXTURE, u"energyBallLaunch", u"gfx/energyBall-cargo.tga", 0, 0, nullptr, 0},               // 186
    {LoaderStep::TEXTURE, u"specialForcesBody", u"gfx/specialforces-body.tga", 0, 0, nullptr, 0},            // 187
    {LoaderStep::TEXTURE, u"specialForcesHead", u"gfx/specialforces-head.tga", 0, 0, nullptr, 0},            // 188
    {LoaderStep::TEXTURE, u"specialForcesLimbs", u"gfx/specialforces-limbs.tga", 2, 0, nullptr, 0},          // 189
    {LoaderStep::TEXTURE, u"specialNeedsBody", u"gfx/specialneeds-body.tga", 0, 0, nullptr, 0},              // 190
    {LoaderStep::TEXTURE, u"specialNeedsHead", u"gfx/specialneeds-head.tga", 0, 0, nullptr, 0},              // 191
    {LoaderStep::TEXTURE, u"specialNeedsLimbs", u"gfx/specialneeds-limbs.tga", 2, 0, nullptr, 0},            // 192
    {LoaderStep::TEXTURE, u"overlordBody", u"gfx/overlord-body.tga", 0, 0, nullptr, 0},                      // 193
    {LoaderStep::TEXTURE, u"overlordLimbs", u"gfx/overlord-limbs.tga", 2, 0, nullptr, 0},                    // 194
    {LoaderStep::TEXTURE, u"ironchefApron", u"gfx/ironchef-apron.tga", 0, 0, nullptr, 0},                    // 195
    {LoaderStep::TEXTURE, u"bossCrab5Body", u"gfx/crab5-body.tga", 0, 0, nullptr, 0},                        // 196
    {LoaderStep::TEXTURE, u"bossCrab5Tentacle", u"gfx/crab5-tentacle.tga", 0, 0, nullptr, 0},                // 197
    {LoaderStep::TEXTURE, u"bossCrab5Attachments", u"gfx/crab5-attachments.tga", 0, 0, nullptr, 0},          // 198
    {LoaderStep::TEXTURE, u"bossMothershipFront", u"gfx/mothershipFront.tga", 0, 0, nullptr, 0},             // 199
    {LoaderStep::TEXTURE, u"bossMothershipBack", u"gfx/mothershipBack.tga", 0, 0, nullptr, 0},               // 200
    {LoaderStep::TEXTURE, u"underwaterRock", u"gfx/underwaterRock.jpg", 2, 0, nullptr, 0},                   // 201
    {LoaderStep::TEXTURE, u"underwaterRockTrims", u"gfx/underwaterRockTrims.tga", 6, 0, nullptr, 0},         // 202
    {LoaderStep::TEXTURE, u"caveWallUpper", u"gfx/cave-wallupper.tga", 2, 0, nullptr, 0},                    // 203
    {LoaderStep::TEXTURE, u"caveWallLower", u"gfx/cave-walllower.jpg", 2, 0, nullptr, 0},                    // 204
    {LoaderStep::TEXTURE, u"caveTrims", u"gfx/cave-trims.tga", 2, 0, nullptr, 0},                            // 205
    {LoaderStep::TEXTURE, u"moss", u"gfx/moss.tga", 2, 0, nullptr, 0},                                       // 206
    {LoaderStep::TEXTURE, u"vasePolyp", u"gfx/vasePolyp.tga", 6, 0, nullptr, 0},                             // 207
    {LoaderStep::TEXTURE, u"underwaterBG", u"gfx/underwater.jpg", 0, 0, nullptr, 0},                         // 208
    {LoaderStep::TEXTURE, u"storm1", u"gfx/storm1.jpg", 0, 0, nullptr, 0},                                   // 209
    {LoaderStep::TEXTURE, u"storm2", u"gfx/storm2.jpg", 1, 0, nullptr, 0},                                   // 210
    {LoaderStep::TEXTURE, u"stormFG", u"gfx/stormFG.tga", 2, 0, nullptr, 0},                                 // 211
    {LoaderStep::TEXTURE, u"waterCaustics", u"gfx/swater4.tga", 2, 0, nullptr, 0},                           // 212
    {LoaderStep::TEXTURE, u"portal", u"gfx/portal.tga", 0, 0, nullptr, 0},                                   // 213
    {LoaderStep::TEXTURE, u"sun", u"gfx/sun4.tga", 0, 0, nullptr, 0},                                        // 214
    {LoaderStep::TEXTURE, u"hud-touchscreen", u"gfx/gui/game/hud-touchscreen.tga", 0, 0, nullptr, 0},        // 215
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0},                                             // 216
    {LoaderStep::SOUND, u"silence", u"sfx/silence.ogg", 0, 2, nullptr, 0},                                   // 217
    {LoaderStep::SOUND, u"mouseClick", u"sfx/click.WB02.56-1.ogg", 0, 2, nullptr, 0},                        // 218
    {LoaderStep::SOUND, u"pop", u"sfx/pop.ogg", 0, 3, nullptr, 0},                                           // 219
    {LoaderStep::SOUND, u"bling", u"sfx/bling.1020.41.ogg", 0, 2, nullptr, 0},                               // 220
    {LoaderStep::SOUND, u"explosionMissile", u"sfx/(missileexplosion).ogg", 0, 2, nullptr, 0},               // 221
    {LoaderStep::SOUND, u"explosionBoss", u"sfx/(bossexplosion).ogg", 0, 2, nullptr, 0},                     // 222
    {LoaderStep::SOUND, u"explosionMedium", u"sfx/(mediumExplosion).ogg", 0, 2, nullptr, 0},                 // 223
    {LoaderStep::SOUND, u"explosionSmall", u"sfx/(smallExplosion).ogg", 0, 2, nullptr, 0},                   // 224
    {LoaderStep::SOUND, u"explosionFeathers", u"sfx/explosionFeathers.ogg", 0, 2, nullptr, 0},               // 225
    {LoaderStep::SOUND, u"explosionPlayer", u"sfx/explosionPlayer.ogg", 0, 2, nullptr, 0},                   // 226
    {LoaderStep::SOUND, u"explosionGlass", u"sfx/explosionGlass.ogg", 0, 2, nullptr, 0},                     // 227
    {LoaderStep::SOUND, u"explosionZembler", u"sfx/explosionZembler.ogg", 0, 2, nullptr, 0},                 // 228
    {LoaderStep::SOUND, u"explosionMetalLarge", u"sfx/explosionMetalLarge.ogg", 0, 2, nullptr, 0},           // 229
    {LoaderStep::SOUND, u"explosionUnderwater", u"sfx/explosionUnderwater.HB02.51h.ogg", 0, 2, nullptr, 0},  // 230
    {LoaderStep::SOUND, u"explosionUnderwaterLarge", u"sfx/explosionUnderwaterLarge.LF02.18a.ogg", 0, 2, nullptr,
     0},                                                                                             // 231
    {LoaderStep::SOUND, u"explosionMetal1", u"sfx/explosionMetal1.ogg", 0, 2, nullptr, 0},           // 232
    {LoaderStep::SOUND, u"explosionMetal2", u"sfx/explosionMetal2.ogg", 0, 2, nullptr, 0},           // 233
    {LoaderStep::GROUP, u"explosionMetals", u"explosionMetal", 0, 0, nullptr, 0.25},                 // 234
    {LoaderStep::SOUND, u"glassShatterLight", u"sfx/glassShatterLight.ogg", 0, 2, nullptr, 0},       // 235
    {LoaderStep::SOUND, u"glassShatterHeavy", u"sfx/glassShatterHeavy.ogg", 0, 2, nullptr, 0},       // 236
    {LoaderStep::SOUND, u"featherImpact", u"sfx/featherImpact.ogg", 0, 3, nullptr, 0},               // 237
    {LoaderStep::SOUND, u"quoblinPluck1", u"sfx/quoblin1b1(pluck).ogg", 0, 2, nullptr, 0},           // 238
    {LoaderStep::SOUND, u"quoblinPluck2", u"sfx/quoblin1b2(pluck).ogg", 0, 2, nullptr, 0},           // 239
    {LoaderStep::SOUND, u"quoblinPluck3", u"sfx/quoblin2a1(pluck).ogg", 0, 2, nullptr, 0},           // 240
    {LoaderStep::SOUND, u"quoblinPluck4", u"sfx/quoblin3b1(pluck).ogg", 0, 2, nullptr, 0},           // 241
    {LoaderStep::SOUND, u"quoblinPluck5", u"sfx/quoblin3b2(pluck).ogg", 0, 2, nullptr, 0},           // 242
    {LoaderStep::SOUND, u"quoblinPluck6", u"sfx/quoblin5b(pluck).ogg", 0, 2, nullptr, 0},            // 243
    {LoaderStep::GROUP, u"quoblinPlucks", u"quoblinPluck", 0, 0, nullptr, 0.1},                      // 244
    {LoaderStep::SOUND, u"quoblinDie1", u"sfx/quoblin1a(die).ogg", 0, 2, nullptr, 0},                // 245
    {LoaderStep::SOUND, u"quoblinDie2", u"sfx/quoblin2b(die).ogg", 0, 2, nullptr, 0},                // 246
    {LoaderStep::SOUND, u"quoblinDie3", u"sfx/quoblin3a(die).ogg", 0, 2, nullptr, 0},                // 247
    {LoaderStep::SOUND, u"quoblinDie4", u"sfx/quoblin4a(die).ogg", 0, 2, nullptr, 0},                // 248
    {LoaderStep::SOUND, u"quoblinDie5", u"sfx/quoblin4b(die).ogg", 0, 2, nullptr, 0},                // 249
    {LoaderStep::SOUND, u"quoblinDie6", u"sfx/quoblin5a(die).ogg", 0, 2, nullptr, 0},                // 250
    {LoaderStep::GROUP, u"quoblinDies", u"quoblinDie", 0, 0, nullptr, 0.1},                          // 251
    {LoaderStep::SOUND, u"quoblingDie1", u"sfx/quoblingDie1.ogg", 0, 2, nullptr, 0},                 // 252
    {LoaderStep::SOUND, u"quoblingDie2", u"sfx/quoblingDie2.ogg", 0, 2, nullptr, 0},                 // 253
    {LoaderStep::SOUND, u"quoblingDie3", u"sfx/quoblingDie3.ogg", 0, 2, nullptr, 0},                 // 254
    {LoaderStep::SOUND, u"quoblingDie4", u"sfx/quoblingDie4.ogg", 0, 2, nullptr, 0},                 // 255
    {LoaderStep::SOUND, u"quoblingDie5", u"sfx/quoblingDie5.ogg", 0, 2, nullptr, 0},                 // 256
    {LoaderStep::SOUND, u"quoblingDie6", u"sfx/quoblingDie6.ogg", 0, 2, nullptr, 0},                 // 257
    {LoaderStep::GROUP, u"quoblingDies", u"quoblingDie", 0, 0, nullptr, 0.1},                        // 258
    {LoaderStep::SOUND, u"impactCrystal1", u"sfx/impactCrystal1.VAL24.74-1.ogg", 0, 2, nullptr, 0},  // 259
    {LoaderStep::SOUND, u"impactCrystal2", u"sfx/impactCrystal2.VAL24.74-1.ogg", 0, 2, nullptr, 0},  // 260
    {LoaderStep::SOUND, u"impactCrystal3", u"sfx/impactCrystal3.VAL24.74-1.ogg", 0, 2, nullptr, 0},  // 261
    {LoaderStep::SOUND, u"impactCrystal4", u"sfx/impactCrystal4.VAL24.74-1.ogg", 0, 2, nullptr, 0},  // 262
    {LoaderStep::GROUP, u"impactCrystals", u"impactCrystal", 0, 0, nullptr, 0.1},                    // 263
    {LoaderStep::SOUND, u"impactSquish1", u"sfx/squishImpact1.4001.30b.ogg", 0, 2, nullptr, 0},      // 264
    {LoaderStep::SOUND, u"impactSquish2", u"sfx/squishImpact2.4001.30c.ogg", 0, 2, nullptr, 0},      // 265
    {LoaderStep::SOUND, u"impactSquish3", u"sfx/squishImpact3.4001.30d.ogg", 0, 2, nullptr, 0},      // 266
    {LoaderStep::SOUND, u"impactSquish4", u"sfx/squishImpact4.4001.30e.ogg", 0, 2, nullptr, 0},      // 267
    {LoaderStep::GROUP, u"impactSquishes", u"impactSquish", 0, 0, nullptr, 0.1},                     // 268
    {LoaderStep::SOUND, u"quoblingBossCry", u"sfx/(quoblingbossCry).ogg", 0, 1, nullptr, 0},         // 269
    {LoaderStep::SOUND, u"quoblingBossDie", u"sfx/(quoblingbossDie).ogg", 0, 1, nullptr, 0},         // 270
    {LoaderStep::SOUND, u"specialNeedsCry", u"sfx/specialNeedsLaugh.6032.25.ogg", 0, 1, nullptr, 0}, // 271
    {LoaderStep::SOUND, u"specialNeedsDie", u"sfx/specialNeedsDie.6032.25.ogg", 0, 1, nullptr, 0},   // 272
    {LoaderStep::SOUND, u"overlordBreathe1", u"sfx/overlordBreathe1.ogg", 0, 1, nullptr, 0},         // 273
    {LoaderStep::SOUND, u"overlordBreathe2", u"sfx/overlordBreathe2.ogg", 0, 2, nullptr, 0},         // 274
    {LoaderStep::SOUND, u"ricochet1", u"sfx/(ricochet1).ogg", 0, 2, nullptr, 0},                     // 275
    {LoaderStep::SOUND, u"ricochet2", u"sfx/(ricochet2).ogg", 0, 2, nullptr, 0},                     // 276
    {LoaderStep::SOUND, u"ricochet3", u"sfx/(ricochet3).ogg", 0, 2, nullptr, 0},                     // 277
    {LoaderStep::GROUP, u"ricochets", u"ricochet", 0, 0, nullptr, 0.1},                              // 278
    {LoaderStep::SOUND, u"rock1", u"sfx/(rock1).ogg", 0, 2, nullptr, 0},                             // 279
    {LoaderStep::SOUND, u"rock2", u"sfx/(rock2).ogg", 0, 2, nullptr, 0},                             // 280
    {LoaderStep::SOUND, u"rock3", u"sfx/(rock3).ogg", 0, 2, nullptr, 0},                             // 281
    {LoaderStep::SOUND, u"rock4", u"sfx/(rock4).ogg", 0, 2, nullptr, 0},                             // 282
    {LoaderStep::GROUP, u"rocks", u"rock", 0, 0, nullptr, 0.25},                                     // 283
    {LoaderStep::SOUND, u"yolkCrack1", u"sfx/(yolkcrack1).ogg", 0, 2, nullptr, 0},                   // 284
    {LoaderStep::SOUND, u"yolkCrack2", u"sfx/(yolkcrack2).ogg", 0, 2, nullptr, 0},                   // 285
    {LoaderStep::SOUND, u"yolkCrack3", u"sfx/(yolkcrack3).ogg", 0, 2, nullptr, 0},                   // 286
    {LoaderStep::GROUP, u"yolkCracks", u"yolkCrack", 0, 0, nullptr, 0.1},                            // 287
    {LoaderStep::SOUND, u"impactMetal1", u"sfx/impactMetal1.ogg", 0, 3, nullptr, 0},                 // 288
    {LoaderStep::SOUND, u"grenadeBounce", u"sfx/grenadeBounce.IE01.60.ogg", 0, 3, nullptr, 0},       // 289
    {LoaderStep::SOUND, u"impactMetal21", u"sfx/impactMetal2a.ogg", 0, 3, nullptr, 0},               // 290
    {LoaderStep::SOUND, u"impactMetal22", u"sfx/impactMetal2b.ogg", 0, 3, nullptr, 0},               // 291
    {LoaderStep::SOUND, u"impactMetal23", u"sfx/impactMetal2c.ogg", 0, 3, nullptr, 0},               // 292
    {LoaderStep::SOUND, u"impactMetal24", u"sfx/impactMetal2d.ogg", 0, 3, nullptr, 0},               // 293
    {LoaderStep::GROUP, u"impactMetal2s", u"impactMetal2", 0, 0, nullptr, 0.1},                      // 294
    {LoaderStep::SOUND, u"impactIron1", u"sfx/impactIron1.ogg", 0, 3, nullptr, 0},                   // 295
    {LoaderStep::SOUND, u"impactIron2", u"sfx/impactIron2.ogg", 0, 3, nullptr, 0},                   // 296
    {LoaderStep::SOUND, u"impactIron3", u"sfx/impactIron3.ogg", 0, 3, nullptr, 0},                   // 297
    {LoaderStep::GROUP, u"impactIrons", u"impactIron", 0, 0, nullptr, 0.1},                          // 298
    {LoaderStep::SOUND, u"eatSmall1", u"sfx/(eating1).ogg", 0, 2, nullptr, 0},                       // 299
    {LoaderStep::SOUND, u"eatSmall2", u"sfx/(eating2).ogg", 0, 2, nullptr, 0},                       // 300
    {LoaderStep::SOUND, u"eatSmall3", u"sfx/(eating3).ogg", 0, 2, nullptr, 0},                       // 301
    {LoaderStep::SOUND, u"eatLarge1", u"sfx/(eating4).ogg", 0, 2, nullptr, 0},                       // 302
    {LoaderStep::SOUND, u"eatLarge2", u"sfx/(eating5).ogg", 0, 2, nullptr, 0},                       // 303
    {LoaderStep::SOUND, u"eatHuge", u"sfx/foodEatHuge.ogg", 0, 2, nullptr, 0},                       // 304
    {LoaderStep::GROUP, u"eatSmalls", u"eatSmall", 0, 0, nullptr, 0.1},                              // 305
    {LoaderStep::GROUP, u"eatLarges", u"eatLarge", 0, 0, nullptr, 0.1},                              // 306
    {LoaderStep::SOUND, u"eggShellCrack", u"sfx/eggshellCrack.ogg", 0, 1, nullptr, 0},               // 307
    {LoaderStep::SOUND, u"eggShellBreak", u"sfx/eggshellBreak.ogg", 0, 2, nullptr, 0},               // 308
    {LoaderStep::SOUND, u"bubblePop", u"sfx/bubblePop.ogg", 0, 3, nullptr, 0},                       // 309
    {LoaderStep::SOUND, u"bubbleGlop", u"sfx/(bubble).ogg", 0, 3, nullptr, 0},                       // 310
    {LoaderStep::SOUND, u"eggDrop", u"sfx/(eggdrop).ogg", 0, 3, nullptr, 0},                         // 311
    {LoaderStep::SOUND, u"eggBreakSound", u"sfx/eggSplat.ogg", 0, 3, nullptr, 0},                    // 312
    {LoaderStep::SOUND, u"droppingsSound", u"sfx/droppings.ogg", 0, 3, nullptr, 0},                  // 313
    {LoaderStep::SOUND, u"eggSplat", u"sfx/(eggsplat,dopplered).ogg", 0, 3, nullptr, 0},             // 314
    {LoaderStep::SOUND, u"engineUfo", u"sfx/(ufoEngine).ogg", 1, 4, nullptr, 0},                     // 315
    {LoaderStep::SOUND, u"engineUfoDamaged", u"sfx/engineUfoDamaged.ogg", 1, 4, nullptr, 0},         // 316
    {LoaderStep::SOUND, u"engineSputter", u"sfx/engineSputter.ogg", 0, 2, nullptr, 0},               // 317
    {LoaderStep::SOUND, u"engineChef", u"sfx/engineChef.ogg", 1, 2, nullptr, 0},                     // 318
    {LoaderStep::SOUND, u"engineCrab", u"sfx/engineCrab.ogg", 1, 2, nullptr, 0},                     // 319
    {LoaderStep::SOUND, u"engineMothership", u"sfx/mothershipRumble.ogg", 1, 2, nullptr, 0},         // 320
    {LoaderStep::SOUND, u"engineJellyfish", u"sfx/jellyfishRumble.6038.96.ogg", 1, 2, nullptr, 0},   // 321
    {LoaderStep::SOUND, u"beam1", u"sfx/beam1.ogg", 1, 2, nullptr, 0},                               // 322
    {LoaderStep::SOUND, u"beam2a", u"sfx/beam2a.ogg", 1, 2, nullptr, 0},                             // 323
    {LoaderStep::SOUND, u"beam2b", u"sfx/beam2b.ogg", 1, 2, nullptr, 0},                             // 324
    {LoaderStep::SOUND, u"beam3", u"sfx/beam3.ogg", 1, 2, nullptr, 0},                               // 325
    {LoaderStep::SOUND, u"beam4", u"sfx/beam4.ogg", 1, 2, nullptr, 0},                               // 326
    {LoaderStep::SOUND, u"zap2", u"sfx/(zap2).ogg", 0, 2, nullptr, 0},                               // 327
    {LoaderStep::SOUND, u"zap3", u"sfx/(zap3).ogg", 0, 2, nullptr, 0},                               // 328
    {LoaderStep::SOUND, u"zap4", u"sfx/zap4.ogg", 0, 3, nullptr, 0},                                 // 329
    {LoaderStep::SOUND, u"zap5", u"sfx/zap5.ogg", 0, 3, nullptr, 0},                                 // 330
    {LoaderStep::SOUND, u"zap6", u"sfx/zap6.ogg", 0, 3, nullptr, 0},                                 // 331
    {LoaderStep::SOUND, u"zap8", u"sfx/(buglezap).ogg", 0, 2, nullptr, 0},                           // 332
    {LoaderStep::SOUND, u"zap9", u"sfx/zap9.4001.20.ogg", 0, 2, nullptr, 0},                         // 333
    {LoaderStep::SOUND, u"zapZembler", u"sfx/zapZembler.ogg", 0, 3, nullptr, 0},                     // 334
    {LoaderStep::SOUND, u"tubePop", u"sfx/(tubepop).ogg", 0, 3, nullptr, 0},                         // 335
    {LoaderStep::SOUND, u"cornPop", u"sfx/cornPop.ogg", 0, 3, nullptr, 0},                           // 336
    {LoaderStep::SOUND, u"chargeWarning1", u"sfx/chargeWarning.ogg", 0, 2, nullptr, 0},              // 337
    {LoaderStep::SOUND, u"chargeWarning2", u"sfx/chargeWarning2.ogg", 0, 2, nullptr, 0},             // 338
    {LoaderStep::SOUND, u"electricSpark1", u"sfx/electricSpark.ogg", 0, 3, nullptr, 0},              // 339
    {LoaderStep::SOUND, u"electricSpark2", u"sfx/electricSpark2.ogg", 0, 3, nullptr, 0},             // 340
    {LoaderStep::SOUND, u"rubberSqueak1", u"sfx/rubberSqueak1.ogg", 0, 2, nullptr, 0},               // 341
    {LoaderStep::SOUND, u"rubberSqueak2", u"sfx/rubberSqueak2.ogg", 0, 2, nullptr, 0},               // 342
    {LoaderStep::SOUND, u"specialForces1", u"sfx/specialForces.rise.6057.23.ogg", 0, 2, nullptr, 0}, // 343
    {LoaderStep::SOUND, u"specialForces2", u"sfx/specialForces.fall.6057.23.ogg", 0, 2, nullptr, 0}, // 344
    {LoaderStep::SOUND, u"specialForcesGrunt1", u"sfx/specialForces.release.WB03.72(unused).ogg", 0, 1, nullptr,
     0}, // 345
    {LoaderStep::SOUND, u"specialForcesGrunt2", u"sfx/specialForces.strain.WB03.72(unused).ogg", 0, 1, nullptr,
     0}, // 346
    {LoaderStep::SOUND, u"specialForcesGrunt3", u"sfx/specialForces.release2.WB03.72(unused).ogg", 0, 1, nullptr,
     0},                                                                                                         // 347
    {LoaderStep::SOUND, u"knifeThrow", u"sfx/knifeThrow.WB05.89-1.ogg", 0, 1, nullptr, 0},                       // 348
    {LoaderStep::SOUND, u"mothershipCannon", u"sfx/mothershipCannon.ogg", 0, 3, nullptr, 0},                     // 349
    {LoaderStep::SOUND, u"tentacleRoar", u"sfx/tentacleRoar.ogg", 0, 2, nullptr, 0},                             // 350
    {LoaderStep::SOUND, u"tentaclePain", u"sfx/tentaclePain.ogg", 0, 3, nullptr, 0},                             // 351
    {LoaderStep::SOUND, u"vasePolypSpawn", u"sfx/vasePolypSpawn.6032.39-1.ogg", 0, 3, nullptr, 0},               // 352
    {LoaderStep::SOUND, u"plantDamage", u"sfx/plantDamage.1005.02-1.ogg", 0, 3, nullptr, 0},                     // 353
    {LoaderStep::SOUND, u"plantDie", u"sfx/plantDie.6010.16-1.ogg", 0, 3, nullptr, 0},                           // 354
    {LoaderStep::SOUND, u"footballKick", u"sfx/footballKick.ogg", 0, 2, nullptr, 0},                             // 355
    {LoaderStep::SOUND, u"swish", u"sfx/swish.ogg", 0, 4, nullptr, 0},                                           // 356
    {LoaderStep::SOUND, u"crystalThrust", u"sfx/plantCollect.HB03.5-1.ogg", 0, 2, nullptr, 0},                   // 357
    {LoaderStep::SOUND, u"pollenSpit", u"sfx/pollenSpit.VAL39.49.ogg", 0, 2, nullptr, 0},                        // 358
    {LoaderStep::SOUND, u"machinegunSound", u"sfx/machinegunFire.ogg", 0, 5, nullptr, 0},                        // 359
    {LoaderStep::SOUND, u"gatlingSound", u"sfx/(gatling).ogg", 0, 5, nullptr, 0},                                // 360
    {LoaderStep::SOUND, u"bulletKestrovSound", u"sfx/bulletKestrov.ogg", 0, 5, nullptr, 0},                      // 361
    {LoaderStep::SOUND, u"defaultWeaponSound", u"sfx/(defaultweapon).ogg", 0, 3, nullptr, 0},                    // 362
    {LoaderStep::SOUND, u"greenWeaponSound", u"sfx/(greenWeaponSound).ogg", 0, 3, nullptr, 0},                   // 363
    {LoaderStep::SOUND, u"laserWeaponSound", u"sfx/(laser).ogg", 0, 2, nullptr, 0},                              // 364
    {LoaderStep::SOUND, u"forkWeaponSound", u"sfx/(sword).ogg", 0, 3, nullptr, 0},                               // 365
    {LoaderStep::SOUND, u"swarmWeaponSound", u"sfx/swarmLaunch.ogg", 0, 3, nullptr, 0},                          // 366
    {LoaderStep::SOUND, u"cornWeaponSound", u"sfx/shotgunFire.ogg", 0, 3, nullptr, 0},                           // 367
    {LoaderStep::SOUND, u"uziWeaponSound", u"sfx/uziFire.VAL48.97-1.ogg", 0, 3, nullptr, 0},                     // 368
    {LoaderStep::SOUND, u"hypergunWeaponSound", u"sfx/hypergun.HB03.56e.ogg", 0, 3, nullptr, 0},                 // 369
    {LoaderStep::SOUND, u"switchWeaponSound", u"sfx/(robot).ogg", 0, 2, nullptr, 0},                             // 370
    {LoaderStep::SOUND, u"powerupWeaponSound", u"sfx/(weaponPowerup).ogg", 0, 2, nullptr, 0},                    // 371
    {LoaderStep::SOUND, u"lightningMiss", u"sfx/(lightningMiss).ogg", 1, 2, nullptr, 0},                         // 372
    {LoaderStep::SOUND, u"lightningHit", u"sfx/lightningHit.ogg", 1, 4, nullptr, 0},                             // 373
    {LoaderStep::SOUND, u"plasmaMiss", u"sfx/(plasmaMiss).ogg", 1, 2, nullptr, 0},                               // 374
    {LoaderStep::SOUND, u"plasmaHit", u"sfx/(plasmaHit).ogg", 1, 4, nullptr, 0},                                 // 375
    {LoaderStep::SOUND, u"crazyBeamMiss", u"sfx/crazyBeamMiss.ogg", 1, 2, nullptr, 0},                           // 376
    {LoaderStep::SOUND, u"crazyBeamHit", u"sfx/crazyBeamHit.ogg", 1, 2, nullptr, 0},                             // 377
    {LoaderStep::SOUND, u"satelliteInstall", u"sfx/satellite-install.ogg", 0, 2, nullptr, 0},                    // 378
    {LoaderStep::SOUND, u"satelliteMicrogunSpinUp", u"sfx/satellite-microgun-spinup.ogg", 0, 2, nullptr, 0},     // 379
    {LoaderStep::SOUND, u"satelliteMicrogunSpinDown", u"sfx/satellite-microgun-spindown.ogg", 0, 2, nullptr, 0}, // 380
    {LoaderStep::SOUND, u"satelliteMicrogunFireLoop", u"sfx/satellite-microgun-fireloop.ogg", 1, 2, nullptr, 0}, // 381
    {LoaderStep::SOUND, u"satelliteRocketFire", u"sfx/satellite-rocket-fire.ogg", 0, 2, nullptr, 0},             // 382
    {LoaderStep::SOUND, u"satelliteFlamethrowerFire", u"sfx/satellite-flamethrower-fire.ogg", 0, 2, nullptr, 0}, // 383
    {LoaderStep::SOUND, u"satelliteFlamethrowerFireLoop", u"sfx/satellite-flamethrower-fireloop.ogg", 1, 2, nullptr,
     0},                                                                                                      // 384
    {LoaderStep::SOUND, u"satelliteFluGunFire", u"sfx/satellite-flugun-fire.ogg", 0, 2, nullptr, 0},          // 385
    {LoaderStep::SOUND, u"satelliteFluGunFireLoop", u"sfx/satellite-flugun-fireloop.ogg", 1, 2, nullptr, 0},  // 386
    {LoaderStep::SOUND, u"bulletFluGlopSound", u"sfx/bulletFluGlop.ogg", 0, 2, nullptr, 0},                   // 387
    {LoaderStep::SOUND, u"missileLaunch", u"sfx/(missile).ogg", 0, 2, nullptr, 0},                            // 388
    {LoaderStep::SOUND, u"superMine", u"sfx/(superMine).ogg", 0, 2, nullptr, 0},                              // 389
    {LoaderStep::SOUND, u"extraLife", u"sfx/(extraLife).ogg", 0, 2, nullptr, 0},                              // 390
    {LoaderStep::SOUND, u"extraMissile", u"sfx/(extraMissile).ogg", 0, 2, nullptr, 0},                        // 391
    {LoaderStep::SOUND, u"keyCollect", u"sfx/keyCollect.ogg", 0, 3, nullptr, 0},                              // 392
    {LoaderStep::SOUND, u"plantCollect", u"sfx/plantCollect.whistling.pixie.ogg", 0, 3, nullptr, 0},          // 393
    {LoaderStep::SOUND, u"coinSound", u"sfx/(coin).ogg", 0, 3, nullptr, 0},                                   // 394
    {LoaderStep::SOUND, u"vanish", u"sfx/vanish.ogg", 0, 2, nullptr, 0},                                      // 395
    {LoaderStep::SOUND, u"spawnerSpawn", u"sfx/spawnerSpawn.HB03.3-1.ogg", 0, 1, nullptr, 0},                 // 396
    {LoaderStep::SOUND, u"torpedoLaunch", u"sfx/torpedoLaunch.US04.18a.ogg", 0, 2, nullptr, 0},               // 397
    {LoaderStep::SOUND, u"messageBeep", u"sfx/(messagebeep).ogg", 0, 1, nullptr, 0},                          // 398
    {LoaderStep::SOUND, u"bonusBeep", u"sfx/(beep).ogg", 0, 2, nullptr, 0},                                   // 399
    {LoaderStep::SOUND, u"speechBeep", u"sfx/(speechbeep).ogg", 0, 2, nullptr, 0},                            // 400
    {LoaderStep::SOUND, u"speechBeep2", u"sfx/speechBeep2.ogg", 0, 2, nullptr, 0},                            // 401
    {LoaderStep::SOUND, u"overheatBeep", u"sfx/(overheatBeep).ogg", 0, 2, nullptr, 0},                        // 402
    {LoaderStep::SOUND, u"negativeBeep", u"sfx/negativeBeep.ogg", 0, 3, nullptr, 0},                          // 403
    {LoaderStep::SOUND, u"overheat", u"sfx/(overheat).ogg", 0, 2, nullptr, 0},                                // 404
    {LoaderStep::SOUND, u"hyperspaceEngine", u"sfx/(hyperspaceengine).ogg", 0, 1, nullptr, 0},                // 405
    {LoaderStep::SOUND, u"hyperspaceEngineStop", u"sfx/(hyperspaceenginestop).ogg", 0, 1, nullptr, 0},        // 406
    {LoaderStep::SOUND, u"thunder1", u"sfx/thunder1.6040.87.ogg", 0, 2, nullptr, 0},                          // 407
    {LoaderStep::SOUND, u"thunder2", u"sfx/thunder2.6040.86c.ogg", 0, 2, nullptr, 0},                         // 408
    {LoaderStep::SOUND, u"portalAppear", u"sfx/portalAppear.ogg", 0, 1, nullptr, 0},                          // 409
    {LoaderStep::SOUND, u"portalDisappear", u"sfx/portalDisappear.ogg", 0, 1, nullptr, 0},                    // 410
    {LoaderStep::SOUND, u"skid", u"sfx/skid.ogg", 0, 1, nullptr, 0},                                          // 411
    {LoaderStep::SOUND, u"rumble", u"sfx/rumble.ogg", 1, 1, nullptr, 0},                                      // 412
    {LoaderStep::SOUND, u"cannonFire", u"sfx/cannonFire.ogg", 0, 1, nullptr, 0},                              // 413
    {LoaderStep::SOUND, u"whistle", u"sfx/(loseclothing).ogg", 0, 1, nullptr, 0},                             // 414
    {LoaderStep::SOUND, u"supernovaBlast", u"sfx/supernovaBlast.ogg", 0, 5, nullptr, 0},                      // 415
    {LoaderStep::SOUND, u"droidBeep", u"sfx/(bugleBeep).ogg", 0, 5, nullptr, 0},                              // 416
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0},                                              // 417
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0},                                              // 418
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0},                                              // 419
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0},                                              // 420
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0},                                              // 421
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0},                                              // 422
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0},                                              // 423
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0},                                              // 424
    {LoaderStep::TEXTURE, u"fontTinyGUIsymbolsTex", u"gfx/font/font-tiny-GUIsymbols.tga", 10, 1, nullptr, 0}, // 425
    {LoaderStep::TEXTURE, u"fontTinyEditorSymbolsTex", u"gfx/font/font-tiny-editorsymbols.tga", 10, 1, nullptr,
     0},                                                         // 426
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0}, // 427
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0}, // 428
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0}, // 429
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0}, // 430
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0}, // 431
    {LoaderStep::SPECIAL, nullptr, nullptr, 0, 0, nullptr, 0.0}, // 432
};
} // namespace

// Turns the step number, which starts at 1, into an index that starts at 0: step 1 is STEPS[0],
// step 432 is STEPS[431]. There is no range check, so the caller must pass 1 to STEP_COUNT;
// loadStuff does so by returning early once the last step is done and raising `step` before it
// asks. The reference points into constant data that lasts as long as the program, so it may be
// kept.
const LoaderStep& Loader::stepEntry(int step)
{
    return STEPS[step - 1];
}

namespace
{
// The hero ship's hull and the two beam pictures that only the hero ship's and the bosses' shots
// use, loaded with the classic ship's specular sheet, and the pictures of the unlockables' cards.
constexpr int ADDED_AFTER_STEP = 100;
// These rows have the same fields as the main table and go through performEntry, which registers
// "spaceshipKestrov" and its skins just as a numbered step would. A SPECIAL row would do nothing
// here, because performEntry leaves that kind alone. A texture added to this list needs no new
// step number: the positions in STEPS, the numbers in performSpecial and the progress bar's total
// all stay as they are. The cost is that step 100 takes longer, as all the rows run within it,
// without a look at the frame budget in between.
constexpr LoaderStep ADDED[] = {
    {LoaderStep::TEXTURE, u"spaceshipKestrov", u"gfx/spaceship-kestrov.tga", 0, 0, nullptr, 0},
    {LoaderStep::TEXTURE, u"thickLaserRed", u"gfx/thickLaser-red.tga", 2, 0, nullptr, 0},
    {LoaderStep::TEXTURE, u"taperBeamRings", u"gfx/taperBeam-rings.tga", 2, 0, nullptr, 0},
    {LoaderStep::TEXTURE, u"unlockablePictures", u"gfx/gui/game/unlockables.tga", 4, 0, nullptr, 0},
};
} // namespace

// Gives loadStuff the additional rows of a step, as a pointer to the first and a count. They come
// into play after the step's own entry, so they may rely on that entry and on everything before
// it, but resources from later steps are not there yet.
int Loader::addedEntries(int step, const LoaderStep** entries)
{
    // For any other step `entries` is left untouched. The caller must go by the count and not by
    // the pointer; loadStuff starts with a null pointer, and its loop does not run when the count
    // is 0.
    if (step != ADDED_AFTER_STEP) return 0;
    *entries = ADDED;
    // The count is worked out from the array itself, 4 for the present rows, so a row added to
    // ADDED is picked up without a change here.
    return static_cast<int>(sizeof(ADDED) / sizeof(ADDED[0]));
}
