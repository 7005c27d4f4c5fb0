// The names of the battle's own content: the files gr2models writes for the
// tactical battle (soldiers, engineers, their equipment and animations, the
// siege engines, the castle pieces), the bones and nodes the client looks
// for in them, and the particle effects beside them. The builders are in
// BattleUnitModels.h and CastlePieceModels.h; the animation tables name the
// animation files listed here.
//
// Paths are relative to the installation folder ("/" here; the game's own
// tables write "\"). Models are built in metres (the renderer's basis turns
// them into feet): a soldier stands about 1.85 m (six feet) tall, facing +z.
//
// Soldiers, knights and engineers share one rigid skeleton, the scene
// "BL_Soldier", so that every animation file of the soldier folder plays on
// every figure:
//   Bip01                 pelvis (0.95 m up; 1.75 m on a mounted figure)
//   Bip01 Spine           the torso
//   Bip01 Head
//   Bip01 L UpperArm, Bip01 L Hand    the shield or bow hand
//   Bip01 R UpperArm, Bip01 R Hand    the weapon hand (arrow, sword, lance)
//   Bip01 L Thigh, Bip01 R Thigh
//   Point01               before the chest: where a mantlet is carried
//   Oil_Node              under the right hand: where poured oil leaves
//   Horse                 the horse's body (a mesh only on mounted figures),
//   Horse Head, Horse FL Leg, Horse FR Leg, Horse BL Leg, Horse BR Leg
// Siege engines share the skeleton "BL_SiegeEngine":
//   Engine_Body, Engine_Arm (the throwing arm, the ram's beam, the tower's
//   bridge), projectile (where the shot lies, under the arm), Wheel_Front,
//   Wheel_Back, and the crew places:
//   Alignment_<type>_<A..>_Node   for Catapult, Mangonel, Trebuchet, Ballista
//   Alignment_<type>_Node_<A..>   for Tower and Ram
//   Cauldron_Main                 the cauldron's crew place (no other node)
// Arrows carry the bone "Attach_Fire_Here" at the tip.
#pragma once

namespace battle_content {

// ---------------------------------------------------------------------------
// Folders

inline constexpr const char* kMeshFolder = "Graphics/Battle Level/Soldiers/Meshes/High/";
inline constexpr const char* kTextureFolder = "Graphics/Battle Level/Soldiers/Meshes/Textures/";
inline constexpr const char* kEquipmentFolder = "Graphics/Battle Level/Soldiers/Meshes/Medium/";
inline constexpr const char* kSoldierAnimationFolder = "Graphics/Battle Level/Soldiers/Animations/";
inline constexpr const char* kSiegeFolder = "Graphics/Castles/BL SIEGE WEAPONS/";
inline constexpr const char* kSiegeAnimationFolder = "Graphics/Castles/BL SIEGE WEAPONS/Animations/";
inline constexpr const char* kCastlePieceFolder = "CastleModels/";
inline constexpr const char* kNonCastleBuildingFolder = "Graphics/Battle Level/ENVIRONMENT/Non-castle Buildings/";

inline constexpr const char* kSoldierSkeleton = "BL_Soldier";
inline constexpr const char* kEngineSkeleton = "BL_SiegeEngine";

// ---------------------------------------------------------------------------
// Soldiers: for every unit type of Graphics/Unittypes.txt of basic type 0..4,
// its mesh under kMeshFolder ("peasants.gr2"), its texture under
// kTextureFolder ("peasants.dds": alpha marks the cloth the house colour
// tints), its weapon mesh under kEquipmentFolder ("weapon_peasants.gr2") and
// its second weapon when the row names one ("shield_footmen.gr2").
// The engineer of every siege engine:
inline constexpr const char* kEngineerMesh = "Engineer_WLDR.gr2";         // kMeshFolder
inline constexpr const char* kEngineerTexture = "Engineer_Texture.gr2";   // kTextureFolder

// Equipment under kEquipmentFolder
inline constexpr const char* kEquipmentFiles[] = {
    "Arrow_Loading_M.gr2",          // the arrow in hand (bone Attach_Fire_Here)
    "Arrow_In_Flight_M.gr2",        // the arrow in flight (bone Attach_Fire_Here)
    "Ballista_Bolt_M.gr2",          // the bolt in hand or on the ballista
    "Ballista_Bolt_In_Flight_M.gr2",
    "BL_projectile_Boulder.gr2",    // the boulder in hand or in the sling
    "BL_projectile_Boulder_fly.gr2",  // the boulder in flight, with its own animation "Tumble"
    "Spear_M.gr2",                  // the stake of a Stakes formation
    "Lance_M.gr2",
    "Long_sword_M.gr2",
    "Small_round_shield_M.GR2",
};
// Graphics/ModelDB.txt gives every weapon mesh the bone "Bip01 R Hand" and
// every shield ("shield_*.gr2", "Small_round_shield_M.GR2") "Bip01 L Hand"
// and its texture kTextureFolder "Shield_Texture.gr2" (tinted by the house).
// Under kSiegeFolder
inline constexpr const char* kMantlet = "Mantlet.gr2";
inline constexpr const char* kCauldronSmall = "Cauldron_Small.gr2";
inline constexpr const char* kLadders[] = {"Ladder_10ft.gr2", "Ladder_15ft.gr2", "Ladder_25ft.gr2"};

// Siege engines: for every unit type of basic type 5 and above, its mesh
// name cut at ".gr2" gives kSiegeFolder + name + ".gr2", and, except for the
// cauldron, name + "_HDamage.gr2" and name + "_Rubble.gr2".

// ---------------------------------------------------------------------------
// Animations. Every file holds one animation of the same name as the file
// (without ".gr2") and the bones of its skeleton; text-track events (track
// "Events") in brackets.

// kSoldierAnimationFolder, skeleton BL_Soldier. Slot roles they are made for:
inline constexpr const char* kSoldierAnimations[] = {
    "BL_Soldier_Attack_1.gr2",    // 0-4, 5-7, 14: an overhead blow
    "BL_Soldier_Attack_2.gr2",    // 0-4, 5-7: a side cut
    "BL_Soldier_Attack_3.gr2",    // 0-4: a thrust
    "BL_Soldier_Shoot.gr2",       // 0-4 of missile troops: the release ("detach" 0.1)
    "BL_Soldier_Defend_1.gr2",    // 20-24, 28-29: shield up
    "BL_Soldier_Defend_2.gr2",    // 20-24, 28-29: a parry
    "BL_Soldier_Death_1.gr2",     // 34-38: falls backwards
    "BL_Soldier_Death_2.gr2",     // 34-38: falls forwards
    "BL_Soldier_Idle_1.gr2",      // 39-41
    "BL_Soldier_Idle_2.gr2",      // 39-41
    "BL_Soldier_Idle_3.gr2",      // 39-41
    "BL_Soldier_Walk.gr2",        // 42
    "BL_Soldier_Run.gr2",         // 43
    "BL_Soldier_Ready.gr2",       // 48: draws an arrow ("attach" 0.3)
    "BL_Soldier_SetDown.gr2",     // 49: sets down a mantlet or stake ("detach" 0.9)
    "BL_Soldier_Climb.gr2",       // 54
    "BL_Mounted_Attack_1.gr2",    // 8-11
    "BL_Mounted_Attack_2.gr2",    // 8-11
    "BL_Mounted_Defend.gr2",      // 25-27, 30-31
    "BL_Mounted_Death.gr2",       // 34-38
    "BL_Mounted_Idle.gr2",        // 39-41
    "BL_Mounted_Walk.gr2",        // 42, 43
    "BL_Mounted_Gallop_Start.gr2",  // 48
    "BL_Mounted_Gallop.gr2",      // 49
    "BL_Engineer_Fire.gr2",       // crew 0-4: pulls the release ("detach" 0.3)
    "BL_Engineer_Push.gr2",       // crew 5 (loops)
    "BL_Engineer_Load.gr2",       // crew 15-19 ("attach" 0.3, "detach" 1.2)
    "BL_Engineer_Alert.gr2",      // crew 20
    "BL_Engineer_Death.gr2",      // crew 34-38, cauldron crew 47
    "BL_Engineer_Stand_1.gr2",    // crew 39-41
    "BL_Engineer_Stand_2.gr2",    // crew 39-41
    "BL_Engineer_Stand_3.gr2",    // crew 39-41
    "BL_Engineer_PourOil.gr2",    // cauldron crew 0 ("start" 0.2, "Let_There_Be_Oil" 0.8, "stop" 1.6)
};

// kSiegeAnimationFolder, skeleton BL_SiegeEngine (engine set 0):
inline constexpr const char* kEngineAnimations[] = {
    "BL_Engine_Fire.gr2",       // 0: the arm swings up ("detach" 0.35)
    "BL_Engine_Stand.gr2",      // 39
    "BL_Engine_Move.gr2",       // 42: the wheels turn
    "BL_Engine_Destroyed.gr2",  // 47: the frame sags
    "BL_Engine_Load.gr2",       // 48: the arm is wound down ("attach" 1.0)
    "BL_Ballista_Fire.gr2",     // ballista 0: the slider snaps forward ("detach" 0.1)
    "BL_Ballista_Load.gr2",     // ballista 48: drawn back ("attach" 0.3, "detach" 1.4)
    "BL_Ram_Fire.gr2",          // ram 0: the beam swings and strikes ("detach" 0.8)
    "BL_Tower_Fire.gr2",        // siege tower 0: the bridge drops ("detach" 1.2)
};

// ---------------------------------------------------------------------------
// Castle pieces: kCastlePieceFolder + piece + ".GR2", each a row of
// Graphics/CastleModels.txt (the component types, and the pieces of kind
// CUSTOM after them). For every type T of the table:
//   WALL:  T"Top", T"Inner", T"In_damage1_v1".."In_damage3_v1", T"Outer",
//          T"Out_damage1_v1".."Out_damage3_v1", T"_Fall" (animation T"_Fall"),
//          T"Cap_left", T"Cap_Right", T"Connector_3ft_Left"/"_Right",
//          T"Connector_6ft_Left"/"_Right"; machicolated walls (column 6 set)
//          also T"Connector_3ft_Left_Mach" .. T"Connector_6ft_Right_Mach",
//          T"_brokenedge_left", T"_brokenedge_Right", T"_brokenedge_left_mach",
//          T"_brokenedge_Right_mach", T"Cap_left_Mach", T"Cap_Right_Mach",
//          T"Machicolations"; the inner piece has the bones Door_Attachment
//          (stone) or Ladder_Attachment (wood)
//   TOWER, GATE, KEEP, BUILDING: T, T"_Damage1", T"_Damage2", T"_Fall"
//          (animation T"_Fall"); stone towers also T"_Cap", T"_Cap_Damage1",
//          T"_Cap_Damage2", T"_Cap_Fall" (animation)
//   towers: bones Door_Attachment_<10|15|25>F_<W02 W01 N01 N02 E01 E02 S02 S01>,
//          Door_Attachment_0F_<SW W01 NW N01 NE E01 SE S01>,
//          HangingFlag_Attachment_Node_<W02 .. S01>
//   gatehouses: HangingFlag_Attachment_NodeA, HangingFlag_Attachment_NodeB,
//          Drawbridge_Attachment_Node and the door bones of the towers
//   keeps: HangingFlag_Attachment_NodeA, Flag_Attachment_Node
// and the shared pieces:
inline constexpr const char* kSharedCastlePieces[] = {
    "Machicolations", "Cauldron_Main",
    "StoneDoor_Ground", "WoodenWallInner_Ladder", "StoneDoor_Wall", "WoodenDoor_Wall", "WoodenDoor_Ground",
    // gatehouse doors (the drawbridge) and gates (the portcullis); "_Open",
    // "_Close" and "_Fall" hold the animation of their name
    "StoneGatehouse_Door", "StoneGatehouse_Door_Open", "StoneGatehouse_Door_Close", "StoneGatehouse_Door_Opened",
    "StoneGatehouse_Door_Fall", "StoneGatehouse_Gate", "StoneGatehouse_Gate_Open", "StoneGatehouse_Gate_Close",
    "StoneGatehouse_Gate_Opened", "StoneGatehouse_Gate_Fall", "StoneGatehouse_Chains", "StoneGatehouse_Chains_Open",
    "StoneGatehouse_Chains_Close", "WoodenGatehouse_Door", "WoodenGatehouse_Door_Open", "WoodenGatehouse_Door_Close",
    "WoodenGatehouse_Door_Opened", "WoodenGatehouse_Door_Fall", "WoodenGatehouse_Gate", "WoodenGatehouse_Gate_Open",
    "WoodenGatehouse_Gate_Close", "WoodenGatehouse_Gate_Opened", "WoodenGatehouse_Gate_Fall", "WoodenGatehouse_Chains",
    "WoodenGatehouse_Chains_Open", "WoodenGatehouse_Chains_Close", "Gatehouse_Chains", "Drawbridgeconnector",
    // flags in the owner's heraldry ("CastleHangingFlag" and "CastleKeepFlag" wave: animation "Wave")
    "CastleHangingFlag", "CastleHangingFlagPole", "CastleHangingFlag_Dam", "CastleHangingFlagPole_Dam",
    "CastleKeepFlag", "CastleKeepFlagPole", "CastleKeepFlag_Dam", "CastleKeepFlagPole_Dam",
    // garrison barracks and their flags
    "GarrisonBarracks", "GarrisonBarracks_Flag_Bowmen", "GarrisonBarracks_Flag_Crossbowmen",
    "GarrisonBarracks_Flag_LtInfantry", "GarrisonBarracks_Flag_HeavyInfantry", "GarrisonBarracks_Flag_Spearmen",
};
// kNonCastleBuildingFolder: the barracks flag's waving animation
inline constexpr const char* kGarrisonFlagAnimation = "BL_GarrisonBarracksFlag.gr2";

// ---------------------------------------------------------------------------
// Particle effects of Data/ParticleEffects/ (images in Graphics/Particles/):
//   Fire, Smoke, Dust (there already), Fireball (a boulder's flames),
//   FlamingArrow (a small flame at an arrow's tip), SoldierFire (a burning
//   soldier), Shrapnel (stone chips thrown up at an engine's impact), Oil
//   (poured boiling oil, falling along SpawnDir).

}  // namespace battle_content
