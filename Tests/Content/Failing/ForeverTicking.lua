-- Ticks until Ctrl-C.
umbrix.world:tick(0.01, math.maxinteger)
