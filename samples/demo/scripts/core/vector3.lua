-- A value class as the game's scripts define them: the class table is the metatable of its
-- values, with raw New and Get (the engine's natives read value classes that way).
local Vector3 = {}
Vector3.__index = Vector3

function Vector3.New(x, y, z) return setmetatable({x = x or 0, y = y or 0, z = z or 0}, Vector3) end
function Vector3.Get(v) return v.x, v.y, v.z end
function Vector3.__add(a, b) return Vector3.New(a.x + b.x, a.y + b.y, a.z + b.z) end
function Vector3.__eq(a, b) return a.x == b.x and a.y == b.y and a.z == b.z end
function Vector3.__tostring(v) return string.format("(%g, %g, %g)", v.x, v.y, v.z) end
function Vector3:Magnitude() return math.sqrt(self.x * self.x + self.y * self.y + self.z * self.z) end
function Vector3:Normalized() return Vector3.New(Mathf.Normalize(self.x, self.y, self.z)) end

_G.Vector3 = Vector3  -- natives find the value classes among the globals
return Vector3
