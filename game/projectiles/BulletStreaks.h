// The streak shots of the guns: gatling, heavy machine gun, hypergun, machine gun (the railgun's),
// the microgun satellite's and the thick laser. They differ in picture, damage, kind, sizes and
// the flash shown where they strike. The machine-gun shots take another picture when the game
// runs with the hero ship.
#pragma once

#include "game/projectiles/BulletFast.h"

class BulletGatling : public BulletFast
{
    ZEQ_DECLARE_CLASS();

public:
    BulletGatling();
    void local_hit(CollisionCircle* circle, const V3& point) override;
};

class BulletGatling1 : public BulletGatling
{
    ZEQ_DECLARE_CLASS();

public:
    BulletGatling1();
};

class BulletGatling2 : public BulletGatling
{
    ZEQ_DECLARE_CLASS();

public:
    BulletGatling2();
};

class BulletHeavyMachineGun : public BulletFast
{
    ZEQ_DECLARE_CLASS();

public:
    BulletHeavyMachineGun();
    void netPostReplicate() override;
    void local_hit(CollisionCircle* circle, const V3& point) override;
};

class BulletHyperGun : public BulletFast
{
    ZEQ_DECLARE_CLASS();

public:
    BulletHyperGun();
    void local_hit(CollisionCircle* circle, const V3& point) override;
};

class BulletHyperGun0 : public BulletHyperGun
{
    ZEQ_DECLARE_CLASS();

public:
    BulletHyperGun0();
};

class BulletHyperGun1 : public BulletHyperGun
{
    ZEQ_DECLARE_CLASS();

public:
    BulletHyperGun1();
};

class BulletMachineGun : public BulletFast
{
    ZEQ_DECLARE_CLASS();

public:
    BulletMachineGun();
    // With the hero ship the picture named by heroSource replaces the constructor's.
    void netPostReplicate() override;
    void local_hit(CollisionCircle* circle, const V3& point) override;

    float flashSize = 1.0f;
    UString heroSource;
};

class BulletMachineGun0 : public BulletMachineGun
{
    ZEQ_DECLARE_CLASS();

public:
    BulletMachineGun0();
};

class BulletMachineGun1 : public BulletMachineGun
{
    ZEQ_DECLARE_CLASS();

public:
    BulletMachineGun1();
};

class BulletMachineGun2 : public BulletMachineGun
{
    ZEQ_DECLARE_CLASS();

public:
    BulletMachineGun2();
};

class BulletSatelliteMicrogun : public BulletFast
{
    ZEQ_DECLARE_CLASS();

public:
    BulletSatelliteMicrogun();
    void local_hit(CollisionCircle* circle, const V3& point) override;
};

class BulletThickLaser : public BulletFast
{
    ZEQ_DECLARE_CLASS();

public:
    BulletThickLaser();
    void local_hit(CollisionCircle* circle, const V3& point) override;
};

// Whether the running game flies the hero ship (unlockable 12).
bool heroShipInGame();

KZ5_DECLARE_BULLET_HIT_CALL(RPCBulletGatlingHit);
KZ5_DECLARE_BULLET_HIT_CALL(RPCBulletHeavyMachineGunHit);
KZ5_DECLARE_BULLET_HIT_CALL(RPCBulletHyperGunHit);
KZ5_DECLARE_BULLET_HIT_CALL(RPCBulletMachineGunHit);
KZ5_DECLARE_BULLET_HIT_CALL(RPCBulletSatelliteMicrogunHit);
KZ5_DECLARE_BULLET_HIT_CALL(RPCBulletThickLaserHit);
