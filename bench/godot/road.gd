# A road like our Game scene's, built in code and timed headless, to compare our engine's frame
# with Godot 3's on the same work:
#   godot3-server --path bench/godot --fixed-fps 100 [-- FRAMES]
# Five tiles are on the road at a time, as our track keeps them (the pool lays tiles 0 to 4 at
# the start). A tile is TILE_LENGTH long with BOXES_PER_TILE boxes, taken from our tiles:
# content/tiles.json's roads are 60 long (content/tile_layout.h's kTileLength), and
# scenes/tile_templates.cpp turns a layout into one road box, its obstacles, its gates, the cubes
# of its cube sets (one in three knocked out at random) and a trigger per diamond; over the seven
# layouts that is 25.9 bodies a tile on average, so a tile here is the road box and 25 more.
# One box in five is a trigger (an Area), the others are static bodies.
# The ball is a kinematic body driven forward at 60 units a second (our ball's speed bands go
# from 49 to 80) and weaving across the road like the ball of bench/game_frame_bench.cpp; each
# physics step it asks for its contacts along the move, and the triggers report it entering.
# The tiles are laid and freed by our track's rule: once the ball is SAFE_ZONE past the start of
# the tile behind the oldest, a new tile is built ahead and the oldest one is freed.
# One frame is one physics step (--fixed-fps 100 with 100 physics steps a second, no waiting).
# After WARM_UP frames it times FRAMES frames and prints "godot mean frame: N us".
extends Spatial

const TILE_LENGTH = 60.0
const ROAD_WIDTH = 10.0
const BOXES_PER_TILE = 26
const TRIGGER_EVERY = 5
const TILES_ON_ROAD = 5
const SAFE_ZONE = 15.0
const BALL_SPEED = 60.0
const WARM_UP = 500

var frames = 6000
var tiles = []
var spawn_z = 0.0
var ball
var box_shape
var trigger_hits = 0
var frame = 0
var started_at = 0
var last_at = 0

func _ready():
	for a in OS.get_cmdline_args():
		if a.is_valid_integer():
			frames = int(a)
	box_shape = BoxShape.new()
	box_shape.extents = Vector3(0.8, 0.75, 0.75)
	for i in range(TILES_ON_ROAD):
		lay_tile()
	ball = KinematicBody.new()
	var shape = CollisionShape.new()
	shape.shape = SphereShape.new()
	shape.shape.radius = 0.5
	ball.add_child(shape)
	ball.translation = Vector3(0, 0.55, 5)
	add_child(ball)

func lay_tile():
	var tile = Spatial.new()
	tile.translation = Vector3(0, 0, spawn_z)
	var road = StaticBody.new()
	var road_shape = CollisionShape.new()
	road_shape.shape = BoxShape.new()
	road_shape.shape.extents = Vector3(ROAD_WIDTH / 2, 0.5, TILE_LENGTH / 2)
	road.add_child(road_shape)
	road.translation = Vector3(0, -0.5, TILE_LENGTH / 2)
	tile.add_child(road)
	for k in range(1, BOXES_PER_TILE):
		var box
		if k % TRIGGER_EVERY == 0:
			box = Area.new()
			box.connect("body_entered", self, "_on_trigger_entered")
		else:
			box = StaticBody.new()
		var shape = CollisionShape.new()
		shape.shape = box_shape
		box.add_child(shape)
		var z = TILE_LENGTH * k / BOXES_PER_TILE
		box.translation = Vector3(-4.0 + 8.0 * fmod(k * 0.37, 1.0), 0.75, z)
		tile.add_child(box)
	add_child(tile)
	tiles.append(tile)
	spawn_z += TILE_LENGTH

func _on_trigger_entered(_body):
	trigger_hits += 1

func _physics_process(delta):
	var t = frame * delta
	var x = 3.5 * sin(t * 1.7)
	var motion = Vector3(x - ball.translation.x, 0, BALL_SPEED * delta)
	ball.move_and_collide(motion, true, true, true)  # the contacts only: the ball goes through
	ball.translation += motion
	if ball.translation.z - SAFE_ZONE > spawn_z - TILE_LENGTH * (TILES_ON_ROAD - 1):
		lay_tile()
		tiles.pop_front().queue_free()

func _process(_delta):
	frame += 1
	var now = OS.get_ticks_usec()
	if frame == WARM_UP:
		started_at = now
	elif frame == WARM_UP + frames:
		var mean = float(now - started_at) / frames
		print("godot mean frame: %.1f us (%d frames, %d tiles laid, %d trigger entries)" % [
			mean, frames, int(spawn_z / TILE_LENGTH), trigger_hits])
		get_tree().quit()
